#pragma once
// One run of the game, shared by the headless runner and the window: the engine on its
// data folder with every scene registered, the command line applied (seed, offline,
// API server, first scene), input from a replay script or the autoplay bot and to a
// recording, the balance report, and the frame count and stop conditions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/cuberun/AutoplayPolicy.h"
#include "App/cuberun/InputScript.h"
#include "App/cuberun/Options.h"
#include "Engine/Core/Engine.h"

namespace cuberun {

class GameSession {
 public:
  // `wallClock`: real time for realtimeSinceStartup (the window without --dt).
  GameSession(const Options& options, bool wallClock);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Loads the replay script or the bot's control points, opens the recording and the
  // report, builds the engine and the first scene. False with `error()` set when any of
  // that fails.
  bool Start();
  const std::string& error() const { return error_; }
  // The failure was the caller's (a malformed replay script), not the machine's.
  bool usageError() const { return usageError_; }

  // The screen the game sees (the window's drawable); kept for an engine not built yet.
  void SetScreenSize(int width, int height);

  // Input from the player (the window); recorded with the frame it takes effect in.
  void Queue(const InputEvent& event);
  // Text typed in the window (not part of input scripts).
  void QueueText(std::string text);

  // One frame: the replay's or the bot's due events, Engine::Step, opened URLs, a quit
  // request.
  void Step(float dt);
  // Frames run so far; an event queued now takes effect in frame `frame()`.
  std::int64_t frame() const { return frame_; }
  double gameSeconds() const { return seconds_; }
  // --frames, --seconds or --levels reached, the game asked to quit, a stop signal came, or
  // the autoplay bot gave up on a level.
  bool Finished() const;
  // OnApplicationQuit and the settings saved; safe to call more than once.
  void Quit();

  engine::Engine& engine() { return *engine_; }
  // The bot of --autoplay, else null.
  const AutoplayPolicy* autoplay() const { return autoplay_.get(); }
  const Options& options() const { return options_; }

 private:
  Options options_;
  bool wallClock_;
  std::string error_;
  bool usageError_ = false;
  std::optional<InputScript> replay_;
  std::unique_ptr<AutoplayPolicy> autoplay_;
  std::vector<InputEvent> autoplayEvents_;
  // The balance report's recorder (it follows the level ends itself); kept alive here.
  std::shared_ptr<void> levelRecorder_;
  InputRecorder recorder_;
  std::unique_ptr<engine::Engine> engine_;
  std::int64_t frame_ = 0;
  double seconds_ = 0;
  bool quit_ = false;
  int screenWidth_ = 0, screenHeight_ = 0;
  bool logFileOpen_ = false;
};

}  // namespace cuberun
