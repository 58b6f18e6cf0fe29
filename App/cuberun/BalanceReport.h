#pragma once
// The balance report: one CSV line per level played, written at each level end
// (`--report FILE.csv`), and `cuberun report IN.csv OUT.html`, which turns such a file into
// one self-contained page of charts (the curve of the game) and the table behind them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Event.h"

namespace cuberun {

// What a level left behind when it ended, read from the scene's managers.
struct LevelRecord {
  int level = 0;
  std::string scene;
  std::string outcome;  // "won" or "lost"
  double gameSeconds = 0;  // scaled game time from the scene's start to the level end
  long long money = 0;
  int highestCubeLevel = 0;
  int smallestCubeLevel = 0;  // the floor of the cube supply
  std::string gunModel;
  float fireRate = 0.f, damage = 0.f, fireRange = 0.f;
  int rewardRow = 0;  // 1 for the first final row; 0 when no reward was given
  int cubesCarriedOut = 0;
  int starsUpgraded = 0;
  int chestsOpened = 0;
};

// The CSV form of the records: the header line, one line per record, and the reader that
// takes both back (every column is checked).
class LevelCsv {
 public:
  static std::string Header();
  static std::string Line(const LevelRecord& record);
  // The records of a whole file; nullopt with `error` naming the line and column at fault.
  static std::optional<std::vector<LevelRecord>> Parse(std::string_view text, std::string* error);
};

// The page: inline SVG charts (cube levels, gun properties, reward row and seconds by level)
// and the table; every text from the records is escaped, nothing is fetched.
std::string BalanceReportHtml(std::span<const LevelRecord> records);

// Appends one flushed line per level played to the CSV it opened. It follows the level
// scenes by itself: each level's GameManager clears its level-end event when it is created,
// so the recorder subscribes again to every new level's event.
class LevelRecorder {
 public:
  // Opens (truncating) `csv` and writes the header. Needs the running engine: open it once
  // the game session has started (a level already running counts from the opening). Null
  // with `error` set when there is no engine or the file cannot be written.
  static std::unique_ptr<LevelRecorder> Open(const std::filesystem::path& csv, std::string* error);
  ~LevelRecorder();
  LevelRecorder(const LevelRecorder&) = delete;
  LevelRecorder& operator=(const LevelRecorder&) = delete;

  // Lines on disk; a line that could not be written is logged once as an error.
  int linesWritten() const { return linesWritten_; }

 private:
  class SceneWatch;
  LevelRecorder() = default;
  // A new level scene has started (its GameManager is there).
  void OnLevelScene();
  void OnLevelFinished();

  std::filesystem::path path_;
  std::ofstream out_;
  bool writeFailed_ = false;
  std::shared_ptr<LevelRecorder*> self_;  // the engine-side watch reads it; cleared when we go
  engine::Connection<> levelFinished_;
  double levelStart_ = 0;
  int chestsAtStart_ = 0;
  int linesWritten_ = 0;
};

// `cuberun report IN.csv OUT.html` (`args` follow the word "report"): 0 when the page was
// written; 2 with a message on stderr for a usage error or a missing or malformed CSV; 1
// when the page cannot be written.
int RunReportCommand(std::span<const std::string_view> args);

}  // namespace cuberun
