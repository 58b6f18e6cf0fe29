/*
 * Reads and writes the screen size kept by the running engine, with the default size as the answer
 * when there is none.
 */
#include "Engine/Core/Screen.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"

namespace engine {

int Screen::width() {
  Engine* e = Engine::CurrentOrNull();
  return e ? EngineInternals::ScreenWidth(*e) : kDefaultWidth;
}
int Screen::height() {
  Engine* e = Engine::CurrentOrNull();
  return e ? EngineInternals::ScreenHeight(*e) : kDefaultHeight;
}
void Screen::SetSize(int width, int height) {
  if (Engine* e = Engine::CurrentOrNull()) {
    // Sizes below 1 become 1, so SetSize(0, 720) stores 1 by 720 and a ratio of the two does not
    // divide by zero.
    EngineInternals::ScreenWidth(*e) = width > 0 ? width : 1;
    EngineInternals::ScreenHeight(*e) = height > 0 ? height : 1;
  }
}

}  // namespace engine
