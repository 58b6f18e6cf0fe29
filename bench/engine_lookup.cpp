// Per-frame lookups against the size of the scene: the main camera and the UI's pointer
// cast, with 10, 1,000 and 10,000 other objects (each with a behaviour and a plain
// component). The camera is created last, the worst place for a scan of the scene; the
// UI is fixed: a screen canvas of 20 buttons under the pointer and a world canvas of 20
// labels in front of the camera. Both lookups should cost the same at every size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/UI.h"

namespace {

class Idle : public engine::Behaviour {
 public:
  void Update() override {}
};
class Marker : public engine::Component {};

struct Scene {
  engine::HeadlessDriver driver;

  explicit Scene(int objects) {
    for (int i = 0; i < objects; ++i) {
      engine::GameObject* go = engine::GameObject::Create("object");
      go->AddComponent<Idle>();
      go->AddComponent<Marker>();
    }
    engine::Canvas* screen = engine::UI::CreateCanvas("Screen");
    for (int i = 0; i < 20; ++i) {
      engine::UI::CreateButton(screen->transform(), "Button" + std::to_string(i), "B");
    }
    engine::Canvas* world =
        engine::UI::CreateCanvas("World", engine::Canvas::RenderMode::WorldSpace);
    world->transform().SetPosition({0, 0, 10});
    for (int i = 0; i < 20; ++i) {
      engine::UI::CreateText(world->transform(), "Label" + std::to_string(i), "1");
    }
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    driver.PointerMove({0.5f, 0.5f});
    driver.Step(2);
  }
};

void BM_CameraMain(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::Camera::main());
  state.counters["objects"] = static_cast<double>(scene.driver.engine().gameObjectCount());
  engine::Log::SetEchoToStderr(true);
}
BENCHMARK(BM_CameraMain)->ArgName("objects")->Arg(10)->Arg(1000)->Arg(10000);

void BM_UIPointerCast(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  Scene scene(static_cast<int>(state.range(0)));
  std::vector<engine::UIRaycastResult> hits;
  hits.reserve(64);
  for (auto _ : state) {
    engine::EventSystem::RaycastAll({540.f, 960.f}, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
  state.counters["objects"] = static_cast<double>(scene.driver.engine().gameObjectCount());
  engine::Log::SetEchoToStderr(true);
}
BENCHMARK(BM_UIPointerCast)->ArgName("objects")->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
