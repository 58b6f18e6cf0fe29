/*
 * Owns one run of the game, from opening its files and engine to the final quit. Start checks the
 * inputs and the data folder, creates and configures the engine, then loads the first scene; on
 * failure it leaves a message in error_. The front end then calls Step once per frame until
 * Finished says to stop. Input from the player, autoplay or a replay is queued for the engine and
 * passed to the recorder under the session's own frame counter, which ties a recording to frames
 * and not to real time.
 */
#include "App/cuberun/GameSession.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "App/cuberun/StopSignals.h"
#include "Content/ContentLocation.h"
#include "Content/Scenes/GameScenes.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Screen.h"
#include "Engine/Device/Application.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Storage/DataFolder.h"
#include "Engine/Storage/FileUtil.h"
#include "Engine/Storage/SettingsStore.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "App/cuberun/BalanceReport.h"

namespace cuberun {
namespace {

// Empty when `folder` exists (or could be created) and takes new files.
std::string UnusableFolderReason(const std::filesystem::path& folder) {
  if (const std::error_code created = engine::FileUtil::CreatePrivateDirectories(folder)) {
    return created.message();
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return "not a folder";
  // Creating a file in a folder takes both write and search permission on it, so both are asked
  // for.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

GameSession::GameSession(const Options& options, bool wallClock)
    : options_(options), wallClock_(wallClock) {}

GameSession::~GameSession() {
  // The order matters: the engine quits while the recorder is still there, the recorder with its
  // event subscription goes before the engine, and the log file is closed last so that messages
  // from the shutdown still reach it.
  Quit();
  levelRecorder_.reset();
  engine_.reset();
  if (logFileOpen_) engine::Log::SetFile({});
}

bool GameSession::Start() {
  if (!options_.logFile.empty()) {
    if (!engine::Log::SetFile(options_.logFile)) {
      error_ = "cannot open the log file " + options_.logFile;
      return false;
    }
    logFileOpen_ = true;
  }
  if (!options_.replayFile.empty()) {
    InputScriptError scriptError;
    replay_ = InputScript::Load(options_.replayFile, scriptError);
    if (!replay_) {
      // A line number above 0 means the file was read but its content is wrong, reported like
      // "run.txt:12: malformed input line: ..." and treated as a usage error. Zero means the file
      // could not be read, which is an ordinary start failure.
      usageError_ = scriptError.line > 0;
      error_ = scriptError.line > 0
                   ? options_.replayFile + ":" + std::to_string(scriptError.line) +
                         ": malformed input line: " + scriptError.message
                   : "cannot read the replay file " + options_.replayFile;
      return false;
    }
  }
  if (options_.autoplay) {
    const std::filesystem::path controls = ContentLocation::Directory() / "Layout" / "controls.json";
    std::string why;
    auto points = AutoplayPolicy::LoadControls(controls, &why);
    if (!points) {
      error_ = "autoplay needs the control points: " + why;
      return false;
    }
    autoplay_ = std::make_unique<AutoplayPolicy>(std::move(*points));
    // Step clears and refills this buffer every frame, so reserving once spares it repeated
    // growth.
    autoplayEvents_.reserve(16);
  }
  if (!options_.recordFile.empty() && !recorder_.Open(options_.recordFile)) {
    error_ = "cannot create the record file " + options_.recordFile;
    return false;
  }

  // A game that cannot keep its progress must not look like it runs: every save would
  // fail quietly and the next start would begin again from nothing.
  const std::filesystem::path folder = engine::DataFolder::Resolve(options_.dataDir);
  if (std::string why = UnusableFolderReason(folder); !why.empty()) {
    error_ = "cannot use the data folder " + folder.string() + ": " + why;
    return false;
  }

  try {
    engine::EngineConfig config;
    config.dataFolder = options_.dataDir;
    config.seed = options_.seed;
    config.wallClock = wallClock_;
    engine_ = std::make_unique<engine::Engine>(config);
  } catch (const std::exception& e) {
    error_ = std::string("cannot start the engine: ") + e.what();
    return false;
  }
  if (!engine_->settings().IsPersistent()) {
    error_ = "cannot open the settings store in " + engine_->dataFolder().string() + ": " +
             engine_->settings().OpenError();
    engine_.reset();  // nothing ran that a quit would have to save
    return false;
  }
  // A window opened before Start has already stored its size here; it is applied before the first
  // scene is created. A width of 0 means no size was given, and the engine keeps its own.
  if (screenWidth_ > 0) engine::Screen::SetSize(screenWidth_, screenHeight_);
  if (options_.clockStart) engine_->application().SetClockStart(*options_.clockStart);
  if (options_.offline) {
    engine_->application().SetInternetReachability(engine::NetworkReachability::NotReachable);
    engine_->http().SetOffline(true);
  }
  if (!options_.apiUrl.empty()) {
    Nimbo::NBAPIHelpers::SetApiUrl(options_.apiUrl);
  } else {
    // The URL is set through a static call and not held by this session, so without an option any
    // earlier value is cleared.
    Nimbo::NBAPIHelpers::ClearApiUrl();
  }

  if (!options_.reportFile.empty()) {
    std::string why;
    // Open needs a running engine, so this cannot move above its creation. It comes before the
    // first scene load so that a first scene that is a level is followed from its start.
    std::shared_ptr<LevelRecorder> report = LevelRecorder::Open(options_.reportFile, &why);
    if (!report) {
      error_ = "cannot write the report " + options_.reportFile + (why.empty() ? "" : ": " + why);
      return false;
    }
    levelRecorder_ = std::move(report);
  }

  RegisterGameScenes();
  const int first = options_.level.value_or(GameScenes::kBootScene);
  // The lookup depends on the registration just above. When it fails the engine stays alive, and
  // the destructor quits it.
  if (!engine_->HasScene(first)) {
    error_ = "there is no scene " + std::to_string(first);
    return false;
  }
  engine::Log::Info("cuberun: data folder " + engine_->dataFolder().string() + ", seed " +
                    std::to_string(options_.seed) + ", first scene " + std::to_string(first));
  // Whatever the first scene's objects save while they are created goes to disk as one
  // transaction.
  engine::SettingsStore::SaveBatch startUp(engine_->settings());
  // The load is requested and applied right here, not left to the first Step, so the scene's
  // creation falls inside the startUp batch, which lasts until Start returns.
  engine::SceneManager::LoadScene(first);
  engine_->ApplyPendingSceneLoad();
  return true;
}

void GameSession::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
  // Before the engine exists the size is only remembered, and Start applies it.
  if (engine_) engine::Screen::SetSize(width, height);
}

void GameSession::Queue(const InputEvent& event) {
  InputEvent stamped = event;
  // The caller's frame number is replaced by that of the coming Step, so a replay delivers the
  // event at the same point. After the first Step, for example, new events carry frame 1.
  stamped.frame = frame_;
  stamped.Queue();
  recorder_.Write(stamped);
}

void GameSession::QueueText(std::string text) { engine::Input::QueueText(std::move(text)); }

void GameSession::Step(float dt) {
  // Events are queued before the engine steps so that this frame sees them. Autoplay goes ahead of
  // the replay, and the recorder keeps that same order.
  if (autoplay_) {
    autoplayEvents_.clear();
    autoplay_->Frame(frame_, seconds_, autoplayEvents_);
    for (const InputEvent& e : autoplayEvents_) {
      e.Queue();
      recorder_.Write(e);
    }
  }
  if (replay_) {
    // Replayed events are recorded too: a recording of a replay (plus whatever the
    // player added in the window) replays the whole run.
    for (const InputEvent& e : replay_->TakeDue(frame_)) {
      e.Queue();
      recorder_.Write(e);
    }
  }
  engine_->Step(dt);
  // Counted after the step: the first Step runs as frame 0, and whatever is queued next belongs to
  // frame 1.
  ++frame_;
  seconds_ += dt;
  for (const std::string& url : engine_->application().TakeOpenedUrls())
    engine::Log::Info("cuberun: the game opened " + url);
  // A quit asked for by the game goes through Quit, which marks the session as finished; nothing
  // is done if the engine is already quitting.
  if (engine_->application().quitRequested() && !engine_->quitRequested()) Quit();
}

bool GameSession::Finished() const {
  // Needs a successful Start, because engine_ is read unless quit_ is already set. Whichever limit
  // is reached first ends the run, and the level limit counts only with autoplay.
  if (quit_ || engine_->quitRequested() || StopSignals::Received() != 0) return true;
  if (options_.frames && frame_ >= *options_.frames) return true;
  if (options_.levels && autoplay_ && autoplay_->levelsDone() >= *options_.levels) return true;
  if (autoplay_ && autoplay_->gaveUp()) return true;
  // A hair of slack so that 600 frames of 1/60 s count as 10 s.
  if (options_.seconds && seconds_ + 1e-6 >= *options_.seconds) return true;
  return false;
}

void GameSession::Quit() {
  // Harmless to repeat, and it does nothing when Start failed before creating an engine, so the
  // destructor can call it unconditionally. The flag is set before the engine quits, so a nested
  // call returns at once.
  if (quit_ || !engine_) return;
  quit_ = true;
  if (const int signal = StopSignals::Received())
    engine::Log::Info(std::string("cuberun: ") + StopSignals::Name(signal) + " received; quitting");
  engine_->Quit();
}

}  // namespace cuberun
