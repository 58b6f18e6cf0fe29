/*
 * Drives an engine by plain calls: the constructor settles the data folder, starts the log capture
 * and then builds the engine, after which input is queued and frames are stepped by hand. Queued
 * input shows only once a frame has run, so Tap and PressKey step after each half.
 */
#include "Engine/Core/HeadlessDriver.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "Engine/Core/SceneManager.h"

namespace engine {
namespace {
std::filesystem::path MakeTempFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp writes the unique name over the XXXXXX in place, so it needs this writable string.
  std::string pattern = (base / "cuberun-XXXXXX").string();
  if (char* made = ::mkdtemp(pattern.data())) return made;
  throw std::runtime_error("HeadlessDriver: cannot create a temporary data folder");
}
}  // namespace

HeadlessDriver::HeadlessDriver(std::filesystem::path dataFolder, std::uint32_t seed)
    : log_(std::make_unique<LogCapture>()) {
  if (dataFolder.empty()) {
    dataFolder_ = MakeTempFolder();
    ownsFolder_ = true;
  } else {
    dataFolder_ = std::move(dataFolder);
  }
  EngineConfig config;
  config.dataFolder = dataFolder_;
  config.seed = seed;
  engine_ = std::make_unique<Engine>(config);
}

HeadlessDriver::~HeadlessDriver() {
  // The engine goes first, while the capture can still take what it logs and its data folder still
  // exists.
  engine_.reset();
  log_.reset();
  if (ownsFolder_) {
    std::error_code ec;
    std::filesystem::remove_all(dataFolder_, ec);
  }
}

bool HeadlessDriver::LoadScene(int buildIndex) {
  if (!engine_->HasScene(buildIndex)) return false;
  SceneManager::LoadScene(buildIndex);
  engine_->ApplyPendingSceneLoad();
  return true;
}

void HeadlessDriver::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Step(dt);
}

void HeadlessDriver::RunSeconds(float seconds, float dt) {
  if (dt <= 0.f) return;
  double done = 0;
  // The small tolerance keeps rounding in the sum from adding a frame: 1 s at 1/60 takes 60 steps,
  // 0.02 s takes 2.
  while (done + 1e-6 < seconds) {
    engine_->Step(dt);
    done += dt;
  }
}

void HeadlessDriver::PointerDown(Vector2 v) { Input::QueuePointer(PointerPhase::Down, v); }
void HeadlessDriver::PointerMove(Vector2 v) { Input::QueuePointer(PointerPhase::Move, v); }
void HeadlessDriver::PointerUp(Vector2 v) { Input::QueuePointer(PointerPhase::Up, v); }

void HeadlessDriver::Tap(Vector2 v) {
  PointerDown(v);
  Step();
  PointerUp(v);
  Step();
}

void HeadlessDriver::KeyDown(KeyCode key) { Input::QueueKey(key, true); }
void HeadlessDriver::KeyUp(KeyCode key) { Input::QueueKey(key, false); }

void HeadlessDriver::PressKey(KeyCode key) {
  KeyDown(key);
  Step();
  KeyUp(key);
  Step();
}

}  // namespace engine
