// The engine's machinery stays private: code outside the core reaches objects, scenes,
// time and the screen only through GameObject, Object, SceneManager, Time and Screen.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Engine.h"

namespace engine::test {
namespace {

template <class E>
concept CreatesObjectsDirectly = requires(E& e) { e.NewGameObject(std::string(), nullptr, false); };
template <class E>
concept DestroysDirectly = requires(E& e, Object& o) { e.DestroyNow(o); };
template <class E>
concept RegistersScenesDirectly = requires(E& e) { e.RegisterScene(0, std::string(), nullptr); };
template <class E>
concept WritesTheClock = requires(E& e) { e.time().timeScale = 0.f; };
template <class E>
concept SchedulesRoutinesDirectly = requires(E& e) { e.routines().StopAll(); };
template <class E>
concept ResolvesIds = requires(E& e) { e.registry().Resolve(ObjectId{}); };

TEST(EngineInternalsTest, MachineryIsPrivateReadOnlyViewsArePublic) {
  static_assert(!CreatesObjectsDirectly<Engine>);
  static_assert(!DestroysDirectly<Engine>);
  static_assert(!RegistersScenesDirectly<Engine>);
  static_assert(!WritesTheClock<Engine>);
  static_assert(!SchedulesRoutinesDirectly<Engine>);
  static_assert(ResolvesIds<Engine>);
  SUCCEED();
}

}  // namespace
}  // namespace engine::test
