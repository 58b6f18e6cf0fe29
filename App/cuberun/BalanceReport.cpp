/*
 * Records a CSV line for a finished level while the game runs, and turns such a CSV into an HTML
 * page of charts and a table. One column table drives the CSV header, the writer, the parser and
 * the page's table, so they agree on names and order. While recording, an engine system reports a
 * new GameManager to the recorder, which notes the start values and subscribes to the level's end;
 * the end handler then reads the live singletons and appends a flushed line. The report command
 * works without the engine: it parses the whole file, then renders it.
 */
#include "App/cuberun/BalanceReport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <type_traits>
#include <variant>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Log/Log.h"
#include "Engine/Log/LogFormat.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/FinalSection.h"
#include "Scripts/Upgrade/GunManager.h"

namespace cuberun {
namespace {

// ---- The columns, one table for the writer and the reader ----

using Member = std::variant<int LevelRecord::*, long long LevelRecord::*, double LevelRecord::*, float LevelRecord::*,
                            std::string LevelRecord::*>;
// Ties a column name to a pointer to a LevelRecord member; the variant's alternative tells the
// writer and the parser which type they handle.
struct Column {
  const char* name;
  Member member;
};
// The order here is the file format. Parse compares the whole header line, so adding, renaming or
// moving a column makes CSV files written before the change unreadable. Keep the array size equal
// to the number of entries, since a missing entry would leave a null name.
const std::array<Column, 15> kColumns{{
    {"level", &LevelRecord::level},
    {"scene", &LevelRecord::scene},
    {"outcome", &LevelRecord::outcome},
    {"gameSeconds", &LevelRecord::gameSeconds},
    {"money", &LevelRecord::money},
    {"highestCubeLevel", &LevelRecord::highestCubeLevel},
    {"smallestCubeLevel", &LevelRecord::smallestCubeLevel},
    {"gunModel", &LevelRecord::gunModel},
    {"fireRate", &LevelRecord::fireRate},
    {"damage", &LevelRecord::damage},
    {"fireRange", &LevelRecord::fireRange},
    {"rewardRow", &LevelRecord::rewardRow},
    {"cubesCarriedOut", &LevelRecord::cubesCarriedOut},
    {"starsUpgraded", &LevelRecord::starsUpgraded},
    {"chestsOpened", &LevelRecord::chestsOpened},
}};

// Gives the shortest decimal that reads back as the same double, so a value survives writing and
// parsing unchanged. The longest such text is 24 characters, which is why the result code is not
// checked.
std::string Number(double value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// A text field, quoted when it holds a separator or a quote; a line break never enters a
// line (it would split the record).
std::string CsvText(std::string_view text) {
  std::string clean(text);
  std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  if (clean.find_first_of(",\"") == std::string::npos) return clean;
  std::string out = "\"";
  // A quote inside a quoted field is doubled: a"b is written as "a""b", which SplitCsvLine turns
  // back into a"b.
  for (char c : clean) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The fields of one line; nullopt when a quote is left open or text follows a closing quote.
std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line) {
  // Starts with one open field, so a line with n separating commas gives n + 1 fields, and a
  // trailing comma gives an empty last one.
  std::vector<std::string> fields(1);
  bool quoted = false, closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes a comma is plain text and a doubled quote stands for one quote; a single quote
    // ends the quoted part. For example "a,b",c splits into a,b and c.
    if (quoted) {
      if (c != '"') fields.back() += c;
      else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
      else quoted = false, closed = true;
    } else if (c == ',') {
      fields.emplace_back();
      // A quote opens a quoted field only as its first character; later in an unquoted field, as
      // in 5"x, it is kept as text.
      closed = false;
    } else if (c == '"' && fields.back().empty() && !closed) {
      quoted = true;
    } else if (closed) {
      // After the closing quote only a comma or the end of the line may follow, so "a"b is refused
      // rather than joined to ab.
      return std::nullopt;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

// Accepts a field only when the number takes up the whole text: an empty field, 12a, a leading
// space or a value out of the type's range fails.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, value);
  if (res.ec != std::errc() || res.ptr != end) return false;
  // from_chars also reads inf and nan, which would spoil the axis range and the coordinates of a
  // chart.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
  return true;
}

// ---- The page ----

std::string Escape(std::string_view text) {
  // Both kinds of quote are replaced too, so the result fits inside an attribute value as well as
  // between tags.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Fixed(double value, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// One line of a chart. values[i] belongs to records[i] of the same chart, because LineChart takes
// the level and the outcome of a point from the record with its index.
struct Series {
  const char* name;
  const char* color;
  std::vector<double> values;
};

// A value axis that starts at 0 (or below, for negative values) and ends on a round step.
struct Axis {
  double low = 0, high = 1, step = 1;
};
// Aims at about five steps and picks the first of 1, 2, 2.5, 5 or 10 times a power of ten that is
// large enough. For 0 to 120 the raw step is 24, so the step becomes 25 and the axis ends at 125;
// for 0 to 37 it is 7.4, so the step is 10 and the axis ends at 40.
Axis NiceAxis(double low, double high) {
  low = std::min(0.0, low);
  // Values that are all zero would leave an empty range, hence a logarithm of zero here and a
  // division by zero in the chart's y mapping; the axis then runs from 0 to 1.
  if (high <= low) high = low + 1;
  const double raw = (high - low) / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = m * magnitude;
    if (step >= raw) break;
  }
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// The range a chart's values are meant to stay in, shaded behind the lines.
struct Band {
  double low, high;
  const char* label;
};

// A line chart of `series` over the plays in order, labelled with their level numbers; each
// point carries a tooltip with its exact value.
std::string LineChart(const std::string& title, std::span<const LevelRecord> records, std::span<const Series> series,
                      std::optional<Band> band = std::nullopt) {
  constexpr double kWidth = 760, kHeight = 300, kLeft = 56, kRight = 16, kTop = 36, kBottom = 40;
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  const std::size_t n = records.size();
  double low = 0, high = 0;
  for (const Series& s : series) {
    for (const double v : s.values) low = std::min(low, v), high = std::max(high, v);
  }
  // Keeps the band's top edge inside the plot even when the values stay far below it.
  if (band) high = std::max(high, band->high);
  const Axis axis = NiceAxis(low, high);
  // Spreads the plays evenly over the width: with five plays, index 1 lies at 56 + 688 / 4 = 228.
  // A single play goes in the middle, where the formula would divide by zero.
  auto x = [&](std::size_t i) { return kLeft + (n <= 1 ? plotW / 2 : plotW * static_cast<double>(i) / (n - 1)); };
  // SVG counts y downwards, so the scale is flipped: axis.high lands at 36, the top of the plot,
  // and axis.low at 260, its bottom.
  auto y = [&](double v) { return kTop + plotH * (1 - (v - axis.low) / (axis.high - axis.low)); };

  std::ostringstream svg;
  svg << "<figure><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
      << "\" role=\"img\"><title>" << Escape(title) << "</title>\n";
  svg << "<text x=\"" << kLeft << "\" y=\"22\" class=\"title\">" << Escape(title) << "</text>\n";
  // Counted, not summed, so that a tick reads 0.3 and not 0.30000000000000004.
  const int ticks = static_cast<int>(std::lround((axis.high - axis.low) / axis.step));
  for (int k = 0; k <= ticks; ++k) {
    const double v = std::round((axis.low + k * axis.step) * 1e6) / 1e6;
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kWidth - kRight << "\" y1=\"" << Fixed(y(v), 1) << "\" y2=\""
        << Fixed(y(v), 1) << "\" class=\"grid\"/><text x=\"" << kLeft - 6 << "\" y=\"" << Fixed(y(v) + 4, 1)
        << "\" class=\"ytick\">" << Number(v) << "</text>\n";
  }
  // Written before the polylines because SVG paints in document order, which keeps the shading
  // behind them. The rectangle starts at y(high), the smaller y of the two edges.
  if (band) {
    svg << "<rect x=\"" << kLeft << "\" y=\"" << Fixed(y(band->high), 1) << "\" width=\"" << plotW << "\" height=\""
        << Fixed(y(band->low) - y(band->high), 1) << "\" class=\"band\"/><text x=\"" << kWidth - kRight - 4
        << "\" y=\"" << Fixed(y(band->high) + 14, 1) << "\" class=\"bandlabel\">" << Escape(band->label) << "</text>\n";
  }
  // About a dozen level labels, whatever the number of plays.
  const std::size_t every = std::max<std::size_t>(1, (n + 11) / 12);
  // The step is n / 12 rounded up: 100 plays give 9, so the plays 0, 9 and so on up to 99 get the
  // 12 labels.
  for (std::size_t i = 0; i < n; i += every) {
    svg << "<text x=\"" << Fixed(x(i), 1) << "\" y=\"" << kHeight - kBottom + 18 << "\" class=\"xtick\">"
        << records[i].level << "</text>\n";
  }
  svg << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kHeight - 4 << "\" class=\"xtick\">level</text>\n";
  // The legend is placed from the right edge leftwards, so the series are walked backwards to read
  // in their given order. A text's width is estimated as 7 units per character plus a gap of 16:
  // "damage" takes 58 and starts at 744 - 58 = 686.
  double legendX = kLeft + plotW;
  for (auto it = series.rbegin(); it != series.rend(); ++it) {
    legendX -= 16 + 7 * std::string_view(it->name).size();
    svg << "<text x=\"" << Fixed(legendX, 1) << "\" y=\"22\" class=\"legend\" fill=\"" << it->color << "\">"
        << Escape(it->name) << "</text>\n";
  }
  for (const Series& s : series) {
    svg << "<polyline fill=\"none\" stroke=\"" << s.color << "\" stroke-width=\"2\" points=\"";
    // The whole line is written first and the points after it, so the white fill of a hollow point
    // covers the line beneath it.
    for (std::size_t i = 0; i < s.values.size(); ++i)
      svg << (i ? " " : "") << Fixed(x(i), 1) << ',' << Fixed(y(s.values[i]), 1);
    svg << "\"/>\n";
    // A lost play is a hollow point.
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      // Any outcome text other than "won" counts as lost, as in the page's table and its count of
      // wins; the parser does not restrict the text.
      const bool lost = records[i].outcome != "won";
      svg << "<circle cx=\"" << Fixed(x(i), 1) << "\" cy=\"" << Fixed(y(s.values[i]), 1) << "\" r=\"3\" fill=\""
          << (lost ? "#fff" : s.color) << "\" stroke=\"" << s.color << "\"><title>" << Escape(s.name) << " at level "
          << records[i].level << ": " << Number(s.values[i]) << (lost ? " (lost)" : "") << "</title></circle>\n";
    }
  }
  svg << "</svg></figure>\n";
  return svg.str();
}

// Copies one member out of the records, in their order and with one value per record, as
// LineChart's indexing requires.
template <class T>
Series Of(const char* name, const char* color, std::span<const LevelRecord> records, T LevelRecord::*member) {
  Series s{name, color, {}};
  for (const LevelRecord& r : records) {
    // A float charts as the decimal it prints as (0.7, not 0.699999988...).
    double value = static_cast<double>(r.*member);
    if constexpr (std::is_same_v<T, float>) ParseNumber(engine::LogFormat::Float(r.*member), value);
    s.values.push_back(value);
  }
  return s;
}

// A field as text; `text` renders the string fields (quoted for CSV, escaped for HTML).
template <class TextFn>
std::string FieldText(const LevelRecord& record, const Member& member, TextFn text) {
  // The lambda is compiled once per alternative of Member, with the branch chosen at compile time.
  // A type newly added to Member falls into the last branch and so has to be one that
  // std::to_string takes; ParseNumber has to accept it as well.
  return std::visit(
      [&](auto m) -> std::string {
        const auto& value = record.*m;
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, std::string>) return text(value);
        else if constexpr (std::is_same_v<V, float>) return engine::LogFormat::Float(value);
        else if constexpr (std::is_same_v<V, double>) return Number(value);
        else return std::to_string(value);
      },
      member);
}

// The class names must match those that LineChart and the table write; a class renamed on one side
// alone loses its style. The text-anchor of ytick makes an axis number end just left of the plot,
// whatever its length.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;background:#fafafa}"
    "h1{font-size:22px}figure{margin:0 0 18px;background:#fff;border:1px solid #ddd;max-width:780px}"
    "svg{width:100%;height:auto;display:block}.title{font-size:15px;font-weight:bold}"
    ".grid{stroke:#e4e4e4}.ytick{font-size:11px;text-anchor:end;fill:#666}"
    ".xtick{font-size:11px;text-anchor:middle;fill:#666}.legend{font-size:12px}"
    ".band{fill:#2e9e5b;opacity:.1}.bandlabel{font-size:11px;text-anchor:end;fill:#2e9e5b}"
    "table{border-collapse:collapse;font-size:12px;background:#fff}"
    "th,td{border:1px solid #ddd;padding:3px 6px;text-align:right}th{background:#eee}"
    "tr.lost td{color:#b00}";

}  // namespace

// ---- CSV ----

std::string LevelCsv::Header() {
  std::string line;
  for (const Column& c : kColumns) line += (line.empty() ? "" : ",") + std::string(c.name);
  return line;
}

// Follows the order of Header and leaves out the line break, which the caller adds.
std::string LevelCsv::Line(const LevelRecord& record) {
  std::string line;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (i) line += ',';
    line += FieldText(record, kColumns[i].member, CsvText);
  }
  return line;
}

// All or nothing: the first bad line ends the parse with nullopt and a message, and no records
// read so far are returned. `error` may be null.
std::optional<std::vector<LevelRecord>> LevelCsv::Parse(std::string_view text, std::string* error) {
  // Line number 0 stands for a fault of the file as a whole, and the message then has no line
  // prefix.
  auto fail = [&](int lineNo, const std::string& what) -> std::optional<std::vector<LevelRecord>> {
    if (error) *error = (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : std::string()) + what;
    return std::nullopt;
  };
  std::vector<LevelRecord> records;
  int lineNo = 0;
  bool headerSeen = false;
  while (!text.empty()) {
    // Lines are split before quotes are looked at, so a quoted field cannot span lines. That fits
    // the writer, since CsvText replaces line breaks with spaces.
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // The last line may lack its line break; the text is then emptied, which ends the loop.
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++lineNo;
    // Files with Windows line ends leave a carriage return here, which would fail the header
    // comparison and stick to the last field. Blank lines are skipped but still counted, so line
    // numbers match those in an editor.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!headerSeen) {
      if (line != Header()) return fail(lineNo, "the header is not \"" + Header() + "\"");
      headerSeen = true;
      continue;
    }
    const auto fields = SplitCsvLine(line);
    if (!fields) return fail(lineNo, "a quoted field is not closed properly");
    // Must come before the loop below, which indexes the fields by column.
    if (fields->size() != kColumns.size())
      return fail(lineNo, std::to_string(fields->size()) + " fields instead of " + std::to_string(kColumns.size()));
    LevelRecord record;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      const std::string& field = (*fields)[i];
      const bool ok = std::visit(
          [&](auto m) {
            // Writes straight into the record through the column's member pointer; text is taken
            // as it is, while a number has to pass ParseNumber.
            auto& value = record.*m;
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::string>) {
              value = field;
              return true;
            } else {
              return ParseNumber(field, value);
            }
          },
          kColumns[i].member);
      if (!ok) {
        // Cap the excerpt: the file is outside input.
        const std::string shown = field.size() > 40 ? field.substr(0, 40) + "..." : field;
        return fail(lineNo, std::string(kColumns[i].name) + " is not a number: \"" + shown + "\"");
      }
    }
    records.push_back(std::move(record));
  }
  // Reached for an empty file or one of blank lines. A file with a header and no records is valid
  // and gives an empty list.
  if (!headerSeen) return fail(0, "the file holds no header line");
  return records;
}

// ---- The page ----

std::string BalanceReportHtml(std::span<const LevelRecord> records) {
  std::ostringstream html;
  int won = 0;
  double seconds = 0;
  // Totals over the plays, won or lost alike for the time.
  for (const LevelRecord& r : records) won += r.outcome == "won" ? 1 : 0, seconds += r.gameSeconds;
  html << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Cube Run balance report</title>"
       << "<style>" << kStyle << "</style></head><body>\n<h1>Cube Run balance report</h1>\n<p>" << records.size()
       << " levels played, " << won << " won, " << Fixed(seconds, 1) << " s of game time.</p>\n";
  // A CSV with just its header gets a complete page here, without empty charts and an empty table.
  if (records.empty()) {
    html << "<p>The report holds no levels.</p>\n</body></html>\n";
    return html.str();
  }
  const std::array cubes{Of("highest cube level", "#d2452c", records, &LevelRecord::highestCubeLevel),
                         Of("smallest cube level", "#3a7bd5", records, &LevelRecord::smallestCubeLevel)};
  // The range lives on a scale of its own (15 to 85 units), which would flatten the other two.
  const std::array gun{Of("fire rate", "#d2452c", records, &LevelRecord::fireRate),
                       Of("damage", "#3a7bd5", records, &LevelRecord::damage)};
  const std::array range{Of("fire range", "#2e9e5b", records, &LevelRecord::fireRange)};
  const std::array reward{Of("reward row", "#8e44ad", records, &LevelRecord::rewardRow)};
  const std::array time{Of("game seconds", "#e08a00", records, &LevelRecord::gameSeconds)};
  // Only the last chart passes a band; its upper bound of 120 makes that axis reach at least 125.
  html << LineChart("Cube level by level", records, cubes) << LineChart("Gun fire rate and damage by level", records, gun)
       << LineChart("Gun fire range by level", records, range) << LineChart("Reward row by level", records, reward)
       << LineChart("Seconds per level", records, time, Band{20, 120, "goal: 20 to 120 s"})
       << "<p>Hollow points are levels lost.</p>\n";

  html << "<table>\n<tr>";
  for (const Column& c : kColumns) html << "<th>" << c.name << "</th>";
  html << "</tr>\n";
  for (const LevelRecord& r : records) {
    html << (r.outcome == "won" ? "<tr>" : "<tr class=\"lost\">");
    // Same rendering as in the CSV except that text is escaped: scene, outcome and gun model come
    // from the file and may hold markup characters.
    for (const Column& c : kColumns) html << "<td>" << FieldText(r, c.member, Escape) << "</td>";
    html << "</tr>\n";
  }
  html << "</table>\n</body></html>\n";
  return html.str();
}

// ---- The recorder ----

// Engine-side: notices each new level scene after the frame's updates (its GameManager has
// cleared its events by then) and tells the recorder, while the recorder lives.
class LevelRecorder::SceneWatch : public engine::EngineSystem {
 public:
  // Shares a small cell that holds the recorder's address rather than the address alone, because
  // the engine keeps this system after the recorder is gone.
  explicit SceneWatch(std::weak_ptr<LevelRecorder*> owner) : owner_(std::move(owner)) {}
  void AfterLateUpdate() override {
    // Either an expired cell or a null address in it means that the recorder has been destroyed.
    const std::shared_ptr<LevelRecorder*> owner = owner_.lock();
    if (!owner || *owner == nullptr) return;
    GameManager* game = GameManager::Instance();
    // Between scenes there may be no GameManager, and the same one is seen again frame after
    // frame; a different one marks a new level scene.
    if (game == nullptr || watched_ == game) return;
    watched_ = game;
    (*owner)->OnLevelScene();
  }

 private:
  std::weak_ptr<LevelRecorder*> owner_;
  engine::Ref<GameManager> watched_;
};

// Starts a fresh report, discarding what the file held. Returns null, with the reason in `error`
// if that is given, when no engine runs or the file cannot be written.
std::unique_ptr<LevelRecorder> LevelRecorder::Open(const std::filesystem::path& csv, std::string* error) {
  auto set = [&](std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
  };
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (engine == nullptr) return set("the level report needs the running game");
  std::unique_ptr<LevelRecorder> recorder(new LevelRecorder());
  recorder->path_ = csv;
  recorder->out_.open(csv, std::ios::out | std::ios::trunc);
  if (!recorder->out_) return set("cannot write the level report " + csv.string());
  // Flushed and checked at once, so that a file that opens but takes no data is reported now and
  // not after the first level.
  recorder->out_ << LevelCsv::Header() << '\n' << std::flush;
  if (!recorder->out_) return set("cannot write the level report " + csv.string());
  // The recorder lives on the heap, so the address stored in the cell stays right when the
  // returned unique_ptr is moved.
  recorder->self_ = std::make_shared<LevelRecorder*>(recorder.get());
  // Done last: an Open that fails earlier leaves no system behind in the engine.
  engine->AddSystem(std::make_unique<SceneWatch>(recorder->self_));
  return recorder;
}

// The watch stays with the engine (systems are never removed) and does nothing from now on.
LevelRecorder::~LevelRecorder() {
  // self_ is still empty when Open gave up before making the cell.
  if (self_) *self_ = nullptr;
}

// Takes the baseline of a level. The subscription is made anew for a new scene because the
// GameManager clears its events when it starts, so one made before that would be lost.
void LevelRecorder::OnLevelScene() {
  levelFinished_ = GameManager::onLevelFinished.Subscribe([this] { OnLevelFinished(); });
  levelStart_ = engine::Time::timeAsDouble();
  const DataManager* data = DataManager::Instance();
  // A running count, kept so that the end of the level can report the difference.
  chestsAtStart_ = data ? data->openedChestCount : 0;
}

void LevelRecorder::OnLevelFinished() {
  // One line per level, even if the end were raised twice.
  levelFinished_.Disconnect();
  // Any of these may be absent; the fields that depend on a missing one keep the value a new
  // record starts with.
  const GameManager* game = GameManager::Instance();
  const GeneralControl* control = GeneralControl::Instance();
  const FinalSection* final = FinalSection::Instance();
  const GunManager* guns = GunManager::Instance();

  LevelRecord r;
  r.level = LevelManager::Instance() ? LevelManager::Instance()->levelNumber : 0;
  r.scene = engine::SceneManager::GetActiveSceneName();
  const bool won = game && game->levelSuccess;
  r.outcome = won ? "won" : "lost";
  // Rounded to milliseconds, so 41.23456 is written as 41.235.
  r.gameSeconds = std::round((engine::Time::timeAsDouble() - levelStart_) * 1000) / 1000;
  r.money = game ? static_cast<long long>(game->allMoney) : 0;
  if (control) {
    r.highestCubeLevel = control->highestOpenedCubeLevel;
    r.smallestCubeLevel = static_cast<int>(control->minCanOpenCubeLevel2);
    // A lost level has emptied the stack by now: nothing was carried out of it.
    r.cubesCarriedOut = static_cast<int>(control->cubeListStacked.size()) + control->stackedRainbowCubeCount +
                        control->stackedBombCubeCount;
  }
  // The gun the upgrade fields made: the runner's copy loses fire rate to every push-back,
  // which says how the run went, not where the progression stands.
  const Gun* gun = guns && guns->currentGun ? guns->currentGun.get() : (control ? control->runGun.get() : nullptr);
  // The upgrade gun is preferred and the runner's gun stands in when there is no manager or no
  // current gun; with neither, the gun fields are left alone.
  if (gun) {
    // The runner's gun is a copy of a pooled copy of the model: its name carries a suffix per copy.
    r.gunModel = gun->gameObject().name;
    // Strips the suffix repeatedly: Gun(Clone)(Clone) becomes Gun, so copies of one model share a
    // name in the report.
    for (const std::string_view clone = "(Clone)"; r.gunModel.ends_with(clone);)
      r.gunModel.resize(r.gunModel.size() - clone.size());
    r.fireRate = gun->fireRate;
    r.damage = gun->damage;
    r.fireRange = gun->fireRange;
  }
  // The reward row is looked up for a won level only. RowOfObstacle may give null, and the search
  // then matches nothing, not even an empty reference in the list.
  if (final && won) {
    const FinalMultipleObject* row = final->RowOfObstacle(final->lastBrokenIndex);
    const auto& rows = final->finalMultipleObjects;
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& ref) { return row && ref.get() == row; });
    // Rows are counted from 1, so the entry at index 2 is reported as row 3.
    if (at != rows.end()) r.rewardRow = static_cast<int>(at - rows.begin()) + 1;
  }
  // With 5 chests at the start of the scene and 7 now, 2 were opened in this level. The lower
  // bound keeps a count that has dropped from giving a negative number.
  if (final && final->progressLoaded()) r.chestsOpened = std::max(0, final->openedChestCount - chestsAtStart_);
  if (engine::Engine* engine = engine::Engine::CurrentOrNull()) {
    // Adds up the upgrade index of the visited spawners as it stands at the level's end; unlike
    // the chests, no starting value is subtracted.
    engine->VisitObjectsOfType<CubeSpawner>(
        [&](CubeSpawner& box) {
          r.starsUpgraded += box.upgradeValueIndex;
          return true;
        },
        true);
  }
  // Flushed line by line, so a run that is cut off keeps the levels finished before.
  out_ << LevelCsv::Line(r) << '\n' << std::flush;
  // A failed stream stays failed, as nothing here clears it: later levels add no lines,
  // linesWritten_ stops counting, and writeFailed_ limits the log to one error.
  if (out_) {
    ++linesWritten_;
  } else if (!writeFailed_) {
    writeFailed_ = true;
    engine::Log::Error("The level report cannot be written: " + path_.string());
  }
}

// ---- The command ----

int RunReportCommand(std::span<const std::string_view> args) {
  // Exit codes: 2 for wrong arguments or an input that cannot be read or parsed, 1 for a page that
  // cannot be written, 0 for success.
  constexpr int kUsage = 2, kWriteFailed = 1;
  if (args.size() != 2) {
    std::cerr << "cuberun report: usage: cuberun report IN.csv OUT.html\n";
    return kUsage;
  }
  const std::filesystem::path in(args[0]), out(args[1]);
  // Binary mode passes the bytes on unchanged; Parse deals with carriage returns itself.
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::cerr << "cuberun report: cannot read " << in.string() << "\n";
    return kUsage;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::string error;
  // Parsed before the output is opened, so a bad CSV does not wipe an existing page.
  const auto records = LevelCsv::Parse(text.str(), &error);
  if (!records) {
    std::cerr << "cuberun report: " << in.string() << ": " << error << "\n";
    return kUsage;
  }
  std::ofstream page(out, std::ios::binary | std::ios::trunc);
  page << BalanceReportHtml(*records);
  // Closing writes out what is still buffered, so an error that shows up only then, such as a full
  // disk, is caught by the check below.
  page.close();
  if (!page) {
    std::cerr << "cuberun report: cannot write " << out.string() << "\n";
    return kWriteFailed;
  }
  return 0;
}

}  // namespace cuberun
