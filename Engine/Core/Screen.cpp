#include "Engine/Core/Screen.h"

#include "Engine/Core/Engine.h"

namespace engine {

int Screen::width() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->screenWidth : kDefaultWidth;
}
int Screen::height() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->screenHeight : kDefaultHeight;
}
void Screen::SetSize(int width, int height) {
  if (Engine* e = Engine::CurrentOrNull()) {
    e->screenWidth = width > 0 ? width : 1;
    e->screenHeight = height > 0 ? height : 1;
  }
}

}  // namespace engine
