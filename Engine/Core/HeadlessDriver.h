#pragma once
// Runs the engine without a window for tests, the autoplay bot and benchmarks: a fresh
// temporary data folder (removed afterwards) or a given one, fixed frame times, scripted
// pointer and key input, and a capture of the log.
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"

namespace engine {

class HeadlessDriver {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  // Empty dataFolder: a new temporary folder, deleted with the driver.
  explicit HeadlessDriver(std::filesystem::path dataFolder = {}, std::uint32_t seed = 0x5EED1234u);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  Engine& engine() { return *engine_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  LogCapture& log() { return *log_; }

  // Loads the scene at once (no frame passes); false for an unknown index.
  bool LoadScene(int buildIndex);
  void Step(int frames = 1, float dt = kFrame);
  // Steps whole frames of `dt` until at least `seconds` have passed.
  void RunSeconds(float seconds, float dt = kFrame);

  // Pointer events at viewport coordinates (0..1, origin bottom left), each taking
  // effect at the next frame.
  void PointerDown(Vector2 viewport);
  void PointerMove(Vector2 viewport);
  void PointerUp(Vector2 viewport);
  // Down, one frame, up, one frame.
  void Tap(Vector2 viewport);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  // Down, one frame, up, one frame.
  void PressKey(KeyCode key);

 private:
  std::filesystem::path dataFolder_;
  bool ownsFolder_ = false;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace engine
