#include "tools/levelgen/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelgen/LevelRules.h"

namespace levelgen {
namespace {

using Kind = TrackPiece::Kind;

// splitmix64: the same stream on every platform and standard library, which the standard
// distributions do not promise.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float Unit() { return static_cast<float>(Next() >> 40) / 16777216.f; }
  float Range(float a, float b) { return a + (b - a) * Unit(); }
  bool Chance(float p) { return Unit() < p; }
  float Sign() { return Chance(0.5f) ? 1.f : -1.f; }

 private:
  std::uint64_t state_;
};

float Tenths(float v) { return std::round(v * 10.f) / 10.f; }
float Halves(float v) { return std::round(v * 2.f) / 2.f; }
float Hundredths(float v) { return std::round(v * 100.f) / 100.f; }
float HundredthsDown(float v) { return std::floor(v * 100.f) / 100.f; }

enum class Mechanic {
  ClosedBox,
  HeldCube,
  MovingBox,
  ValueGate,
  GunPlusGate,
  GateTrap,
  CertainBox,
  RedRay,
  DoubleShootGate,
  Wall,
  BulletShooter,
  TripleShootGate,
  MovingGate,
  PentaShootGate,
};

// The level on which each mechanic first appears (levels 1 to 3 already show boxes,
// obstacles, men, green rays, a closed box, a sliding box and held cubes).
struct Introduction {
  Mechanic mechanic;
  int level;
};
constexpr std::array<Introduction, 14> kIntroductions{{
    {Mechanic::ClosedBox, 4},
    {Mechanic::HeldCube, 4},
    {Mechanic::MovingBox, 5},
    {Mechanic::ValueGate, 6},
    {Mechanic::GunPlusGate, 7},
    {Mechanic::GateTrap, 8},
    {Mechanic::CertainBox, 10},
    {Mechanic::RedRay, 12},
    {Mechanic::DoubleShootGate, 14},
    {Mechanic::Wall, 16},
    {Mechanic::BulletShooter, 18},
    {Mechanic::TripleShootGate, 22},
    {Mechanic::MovingGate, 25},
    {Mechanic::PentaShootGate, 35},
}};

enum class Beat { Boxes, Blocker, ClosedBox, GateRow, ShootGate, WalledGateRow, GreenRay, RedRay, Shooter, MovingBox };

// Gate types of the level files.
constexpr int kGunPlus = 3, kDoubleShoot = 4, kTripleShoot = 5, kPentaShoot = 6;
// Two gates of a row stand this far either side of the middle (each is 3.6 wide).
constexpr float kGateRowX = 1.9f;
// The most of its fair limit a blocking target asks, on the last level and on boss levels
// (the rest is the player's margin for missed shots, push-backs and a late aim).
constexpr float kMostShare = 0.8f;
constexpr float kBossShare = 0.9f;
// A blocking target asks at least this share of 8 D, or it is not worth standing there.
constexpr float kLeastRatio = 0.15f;

class Builder {
 public:
  explicit Builder(int level)
      : level_(level),
        t_(static_cast<float>(level - kFirstGeneratedLevel) / static_cast<float>(kLastGeneratedLevel - kFirstGeneratedLevel)),
        boss_(IsBossLevel(level)),
        rng_(0xC0BE5EEDull ^ (static_cast<std::uint64_t>(level) * 0x9E3779B97F4A7C15ull)) {}

  TrackLayout Build() {
    TrackLayout track;
    const float length = 100.f + 3.f * static_cast<float>(level_ - kFirstGeneratedLevel);
    track.finishZ = std::round(boss_ ? length * 1.15f : length);
    const float end = track.finishZ - kCalmBeforeFinish;
    float z = TrackLayout::kStartRoom + 4.f;
    std::vector<Mechanic> introduced;
    for (const Introduction& i : kIntroductions) {
      if (i.level == level_) introduced.push_back(i.mechanic);
    }
    int sinceTarget = 0;
    for (std::size_t beat = 0;; ++beat) {
      const Mechanic* intro = beat >= 1 && beat <= introduced.size() ? &introduced[beat - 1] : nullptr;
      Beat next = beat == 0 ? Beat::Boxes : intro ? BeatFor(*intro) : Draw();
      // Never more than three beats in a row without something to shoot down.
      if (!intro && beat > 0 && sinceTarget >= 3) next = rng_.Chance(0.7f) ? Beat::Blocker : Beat::ClosedBox;
      const bool target = next == Beat::Blocker || next == Beat::ClosedBox || next == Beat::WalledGateRow;
      sinceTarget = target ? 0 : sinceTarget + 1;
      runUp_ = RunUp(next);
      if (z + Length(next) > end) break;
      Place(next, z, intro);
      z = Halves(z + Length(next) + Gap());
    }
    // The calm stretch: a last pair of open boxes before the line.
    Box(-Tenths(rng_.Range(1.2f, 2.4f)), track.finishZ - 12.f);
    Box(Tenths(rng_.Range(1.2f, 2.4f)), track.finishZ - 12.f);
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const TrackPiece& a, const TrackPiece& b) { return a.z != b.z ? a.z < b.z : a.x < b.x; });
    Price();
    track.pieces = std::move(pieces_);
    return track;
  }

 private:
  bool Has(Mechanic m) const {
    for (const Introduction& i : kIntroductions) {
      if (i.mechanic == m) return level_ >= i.level;
    }
    return false;
  }

  static Beat BeatFor(Mechanic m) {
    switch (m) {
      case Mechanic::ClosedBox: return Beat::ClosedBox;
      case Mechanic::HeldCube: return Beat::Blocker;
      case Mechanic::MovingBox: return Beat::MovingBox;
      case Mechanic::ValueGate:
      case Mechanic::GateTrap:
      case Mechanic::MovingGate: return Beat::GateRow;
      case Mechanic::GunPlusGate:
      case Mechanic::DoubleShootGate:
      case Mechanic::TripleShootGate:
      case Mechanic::PentaShootGate: return Beat::ShootGate;
      case Mechanic::CertainBox: return Beat::Boxes;
      case Mechanic::RedRay: return Beat::RedRay;
      case Mechanic::Wall: return Beat::WalledGateRow;
      case Mechanic::BulletShooter: return Beat::Shooter;
    }
    return Beat::Boxes;
  }

  Beat Draw() {
    const float tough = boss_ ? 1.6f : 1.f;
    const struct {
      Beat beat;
      float weight;
    } table[] = {
        {Beat::Boxes, 2.5f},
        {Beat::Blocker, (2.5f + 1.5f * t_) * tough},
        {Beat::ClosedBox, Has(Mechanic::ClosedBox) ? 1.5f * tough : 0.f},
        {Beat::GateRow, Has(Mechanic::ValueGate) ? 1.5f : 0.f},
        {Beat::ShootGate, Has(Mechanic::GunPlusGate) && shootGates_ < 2 ? 0.6f : 0.f},
        {Beat::WalledGateRow, Has(Mechanic::Wall) ? 0.9f * tough : 0.f},
        {Beat::GreenRay, 0.7f},
        {Beat::RedRay, Has(Mechanic::RedRay) ? 0.6f : 0.f},
        {Beat::Shooter, Has(Mechanic::BulletShooter) ? 0.7f : 0.f},
        {Beat::MovingBox, Has(Mechanic::MovingBox) ? 0.6f : 0.f},
    };
    float total = 0.f;
    for (const auto& row : table) total += row.weight;
    float pick = rng_.Range(0.f, total);
    for (const auto& row : table) {
      if (pick < row.weight) return row.beat;
      pick -= row.weight;
    }
    return Beat::Boxes;
  }

  // The stretch over which a bullet reaches a target before the runner does.
  float Reach() const { return AssumedFireRange(level_); }

  // A blocking target stands at the end of a run-up kept clear in its lane: a wall at the
  // end of the whole reach (it is as strong as the fire allows early on), the others at a
  // drawn part of it, so their numbers differ.
  float RunUp(Beat beat) {
    switch (beat) {
      case Beat::WalledGateRow: return std::round(Reach());
      case Beat::Blocker:
      case Beat::ClosedBox: return Halves(Reach() * rng_.Range(0.35f, 0.8f));
      default: return 0.f;
    }
  }

  // How far along the track a beat reaches beyond its first piece.
  float Length(Beat beat) const {
    switch (beat) {
      case Beat::Boxes: return 3.f;
      case Beat::WalledGateRow:
      case Beat::Blocker:
      case Beat::ClosedBox: return runUp_;
      case Beat::GreenRay:
      case Beat::RedRay:
      case Beat::Shooter: return 8.f;
      default: return 0.f;
    }
  }

  float Gap() {
    const float gap = (9.f - 3.5f * t_) * (boss_ ? 0.8f : 1.f);
    return gap * rng_.Range(0.85f, 1.2f);
  }

  // An x for a piece of half width `half` that the runner's two guns can both reach.
  float Lane(float half) {
    const float reach = std::min(kRunnerLimitX - 0.4f, TrackLayout::kHalfWidth - half - 0.2f);
    return Tenths(rng_.Range(-reach, reach));
  }

  TrackPiece& Add(Kind kind, float x, float z) {
    TrackPiece& p = pieces_.emplace_back();
    p.kind = kind;
    p.x = x;
    p.z = z;
    return p;
  }

  TrackPiece& Box(float x, float z) { return Add(Kind::CubeBox, x, z); }

  // An obstacle or a man at `z` on the given side (0: anywhere); its half width.
  float Blocker(float z, float side, bool heldCube) {
    const bool obstacle = rng_.Chance(0.55f);
    const float half = obstacle ? 1.2f : 0.5f;
    TrackPiece& b = Target({.kind = obstacle ? Kind::Obstacle : Kind::Man, .z = z}, half, side);
    b.hasCube = heldCube || (Has(Mechanic::HeldCube) && rng_.Chance(0.35f));
    return half;
  }

  // A blocking target in the lane where what stands before it takes the least of its fire
  // (a little chance among lanes that are about as good, so that levels differ). On a side
  // (+1 or -1) its whole width stays on that half of the track.
  TrackPiece& Target(TrackPiece piece, float half, float side = 0.f) {
    const float reach = std::min(kRunnerLimitX - 0.4f, TrackLayout::kHalfWidth - half - 0.2f);
    const float lo = side > 0.f ? half + 0.05f : -reach, hi = side < 0.f ? -half - 0.05f : reach;
    float bestX = 0.f, best = -1e9f;
    for (float x = lo; x <= hi + 0.01f; x += 0.2f) {
      piece.x = Tenths(x);
      pieces_.push_back(piece);
      const float score = FairStrengthLimit(pieces_, pieces_.size() - 1, level_) + rng_.Range(0.f, 0.03f);
      pieces_.pop_back();
      if (score > best) {
        best = score;
        bestX = piece.x;
      }
    }
    piece.x = bestX;
    return pieces_.emplace_back(piece);
  }

  // Boxes along a target's run-up, on the other side of the track and out of the lanes the
  // guns aim at it through (when there is room), the last one beside the target.
  void RunUpBoxes(float x, float half, float from, float targetZ) {
    const float side = x >= 0.f ? -1.f : 1.f;
    for (float bz = from + Halves(rng_.Range(0.f, 4.f)); bz <= targetZ; bz += Halves(rng_.Range(6.f, 10.f))) {
      const float bx = side * Tenths(rng_.Range(2.2f, 2.8f));
      if (std::abs(bx - x) >= half + 1.7f) Box(bx, std::min(bz, targetZ));
    }
  }

  TrackPiece& Gate(float x, float z, int type, float ratio) {
    TrackPiece& g = Add(Kind::Gate, x, z);
    g.gateType = type;
    g.ratio = ratio;
    return g;
  }

  int ValueType() { return static_cast<int>(rng_.Next() % 3); }
  float GoodGateRatio() { return Hundredths(rng_.Range(0.12f, 0.45f)); }
  float TrapRatio() { return -Hundredths(rng_.Range(0.2f, 0.35f + 0.45f * t_)); }

  void Place(Beat beat, float z, const Mechanic* intro) {
    const auto introduces = [&](Mechanic m) { return intro && *intro == m; };
    switch (beat) {
      case Beat::Boxes: {
        const bool certain = introduces(Mechanic::CertainBox) || (Has(Mechanic::CertainBox) && rng_.Chance(0.25f));
        if (rng_.Chance(0.45f)) {
          Box(-Tenths(rng_.Range(1.2f, 2.6f)), z);
          TrackPiece& b = Box(Tenths(rng_.Range(1.2f, 2.6f)), z + 3.f);
          if (certain) Certain(b);
        } else {
          TrackPiece& b = Box(Lane(0.8f), z);
          if (certain) Certain(b);
        }
        break;
      }
      case Beat::Blocker: {
        // From level 8 the targets come in pairs more and more often: one on each side,
        // so that the runner has to break one of them to go on.
        const bool pair = level_ >= 8 && (boss_ || rng_.Chance(0.3f + 0.4f * t_));
        const float first = pair ? rng_.Sign() : 0.f;
        const float half = Blocker(z + runUp_, first, introduces(Mechanic::HeldCube));
        if (pair) {
          Blocker(z + runUp_, -first, false);
        } else {
          RunUpBoxes(pieces_.back().x, half, z, z + runUp_);
        }
        break;
      }
      case Beat::ClosedBox: {
        const float x = Target({.kind = Kind::CubeBox, .z = z + runUp_, .closed = true}, 0.84f).x;
        RunUpBoxes(x, 0.84f, z, z + runUp_);
        break;
      }
      case Beat::GateRow: {
        if (introduces(Mechanic::MovingGate) || (Has(Mechanic::MovingGate) && rng_.Chance(0.25f))) {
          Gate(0.f, z, ValueType(), GoodGateRatio()).moving = true;
        } else if (!introduces(Mechanic::ValueGate) && Has(Mechanic::GateTrap) && rng_.Chance(0.7f)) {
          const int a = ValueType(), b = (a + 1 + static_cast<int>(rng_.Next() % 2)) % 3;
          const float side = rng_.Sign();
          const bool trap = introduces(Mechanic::GateTrap) || rng_.Chance(0.4f + 0.3f * t_);
          Gate(side * kGateRowX, z, a, GoodGateRatio());
          Gate(-side * kGateRowX, z, b, trap ? TrapRatio() : GoodGateRatio());
        } else {
          Gate(rng_.Sign() * kGateRowX, z, ValueType(), GoodGateRatio());
        }
        break;
      }
      case Beat::ShootGate: {
        ++shootGates_;
        const float side = rng_.Sign();
        Gate(side * kGateRowX, z, ShootType(intro), 1.f);
        const bool trap = Has(Mechanic::GateTrap) && rng_.Chance(0.5f);
        Gate(-side * kGateRowX, z, ValueType(), trap ? TrapRatio() : GoodGateRatio());
        break;
      }
      case Beat::WalledGateRow: {
        // A run-up long enough to shoot the wall down, with boxes only on the other side.
        const float side = rng_.Sign();
        const float gateZ = z + runUp_;
        for (float bz = z; bz < gateZ - 4.f; bz += Halves(rng_.Range(6.f, 9.f))) {
          Box(-side * Tenths(rng_.Range(2.4f, 2.8f)), bz);
        }
        Gate(side * kGateRowX, gateZ, ValueType(), Hundredths(rng_.Range(0.5f, 0.9f))).wall = true;
        const bool trap = rng_.Chance(0.5f);
        Gate(-side * kGateRowX, gateZ, ValueType(), trap ? TrapRatio() : Hundredths(rng_.Range(0.1f, 0.25f)));
        break;
      }
      case Beat::GreenRay:
      case Beat::RedRay: {
        Add(beat == Beat::GreenRay ? Kind::GreenRay : Kind::RedRay, Tenths(rng_.Range(-1.5f, 1.5f)), z + 4.f);
        // A red ray slows the runner between two boxes: time to fill their stars.
        const float x = rng_.Sign() * Tenths(rng_.Range(0.8f, 2.4f));
        Box(x, z + 2.f);
        if (beat == Beat::RedRay || rng_.Chance(0.5f)) Box(-x, z + 6.f);
        break;
      }
      case Beat::Shooter: {
        // The ports fan out at 25 degrees: 5 units on the side bullets are about 2.3 off.
        const float x = Tenths(rng_.Range(-0.8f, 0.8f));
        Add(Kind::BulletShooter, x, z);
        Box(std::clamp(x - 2.3f, -2.8f, 2.8f), z + 5.f);
        Box(std::clamp(x + 2.3f, -2.8f, 2.8f), z + 5.f);
        Box(x, z + 8.f);
        break;
      }
      case Beat::MovingBox:
        Box(0.f, z).moving = true;
        break;
    }
  }

  void Certain(TrackPiece& box) {
    box.certainLevel = true;
    box.certainLevelRatio = Tenths(rng_.Range(0.6f, 1.f));
  }

  int ShootType(const Mechanic* intro) {
    if (intro) {
      switch (*intro) {
        case Mechanic::DoubleShootGate: return kDoubleShoot;
        case Mechanic::TripleShootGate: return kTripleShoot;
        case Mechanic::PentaShootGate: return kPentaShoot;
        default: return kGunPlus;
      }
    }
    std::vector<int> open{kGunPlus};
    if (Has(Mechanic::DoubleShootGate)) open.push_back(kDoubleShoot);
    if (Has(Mechanic::TripleShootGate)) open.push_back(kTripleShoot);
    if (Has(Mechanic::PentaShootGate)) open.push_back(kPentaShoot);
    return open[rng_.Next() % open.size()];
  }

  // Blocking targets get their numbers front to back: what stands before a target takes
  // its share of the fire first, so its own limit is known only once those are priced.
  void Price() {
    const float share = boss_ ? kBossShare : 0.5f + (kMostShare - 0.5f) * t_;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      TrackPiece& p = pieces_[i];
      const bool target = p.kind == Kind::Obstacle || p.kind == Kind::Man || (p.kind == Kind::CubeBox && p.closed);
      if (!target && !p.wall) continue;
      const float limit = FairStrengthLimit(pieces_, i, level_);
      if (p.wall) {
        p.wall = limit * kBossShare >= kWallRatio;
        continue;
      }
      const float ratio = HundredthsDown(limit * share * rng_.Range(0.85f, 1.f));
      if (ratio < kLeastRatio) {
        // Too little time to shoot anything worth a number: the target goes.
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(i--));
      } else if (p.kind == Kind::CubeBox) {
        p.closingRatio = ratio;
      } else {
        p.ratio = ratio;
      }
    }
  }

  int level_;
  float t_;
  bool boss_;
  Rng rng_;
  std::vector<TrackPiece> pieces_;
  int shootGates_ = 0;
  float runUp_ = 0.f;
};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::CubeBox: return "cubeBox";
    case Kind::Obstacle: return "obstacle";
    case Kind::Man: return "man";
    case Kind::GreenRay: return "greenRay";
    case Kind::RedRay: return "redRay";
    case Kind::BulletShooter: return "bulletShooter";
    case Kind::Gate: return "gate";
  }
  return "cubeBox";
}

// A float as the shortest text that reads back as it, held as a JSON number that prints
// the same (whole numbers without a decimal point, as in the hand-made files).
nlohmann::ordered_json Number(float value) {
  if (value == std::trunc(value)) return static_cast<std::int64_t>(value);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return nlohmann::ordered_json::parse(std::string(text, end));
}

nlohmann::ordered_json PieceJson(const TrackPiece& p) {
  nlohmann::ordered_json j;
  j["kind"] = KindName(p.kind);
  j["x"] = Number(p.x);
  j["z"] = Number(p.z);
  const bool valueGate = p.kind == Kind::Gate && p.gateType < kGunPlus;
  if (p.kind == Kind::Obstacle || p.kind == Kind::Man || valueGate) j["ratio"] = Number(p.ratio);
  if (p.certainLevel) j["certainLevelRatio"] = Number(p.certainLevelRatio);
  if (p.closed) {
    j["closed"] = true;
    j["closingRatio"] = Number(p.closingRatio);
  }
  if (p.moving) j["moving"] = true;
  if (p.hasCube) j["hasCube"] = true;
  if (p.kind == Kind::Gate) j["gateType"] = p.gateType;
  if (p.wall) j["wall"] = true;
  return j;
}

// One JSON object on one line, "key": value pairs apart by ", ".
std::string Line(const nlohmann::ordered_json& object) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : object.items()) {
    if (!first) out += ", ";
    first = false;
    out += nlohmann::ordered_json(key).dump() + ": " + value.dump();
  }
  return out + "}";
}

}  // namespace

bool IsBossLevel(int level) { return level % 10 == 0; }

UiSwitches UiFor(int level) {
  UiSwitches ui;
  ui.isOpenCapacityOffer = level >= 4 && (level - 4) % 3 == 0;
  ui.isOpenInfiniteCubeOffer = level >= 5 && (level - 5) % 3 == 0;
  ui.isOpenRateUsPanel = level == 6 || level == 15 || level == 30 || level == 45;
  return ui;
}

GeneratedLevel Generate(int level) {
  GeneratedLevel out;
  out.level = level;
  out.ui = UiFor(level);
  out.track = Builder(level).Build();
  return out;
}

std::string LevelFileText(const GeneratedLevel& level) {
  nlohmann::ordered_json ui;
  ui["isOpenCapacityOffer"] = level.ui.isOpenCapacityOffer;
  ui["isOpenInfiniteCubeOffer"] = level.ui.isOpenInfiniteCubeOffer;
  ui["isOpenRateUsPanel"] = level.ui.isOpenRateUsPanel;
  std::string text = "{\n";
  text += "  \"buildIndex\": " + std::to_string(level.level) + ",\n";
  text += "  \"name\": \"Level" + std::to_string(level.level) + "\",\n";
  text += "  \"ui\": " + Line(ui) + ",\n";
  text += "  \"track\": {\n";
  text += "    \"finishZ\": " + Number(level.track.finishZ).dump() + ",\n";
  text += "    \"pieces\": [\n";
  for (std::size_t i = 0; i < level.track.pieces.size(); ++i) {
    text += "      " + Line(PieceJson(level.track.pieces[i]));
    text += i + 1 < level.track.pieces.size() ? ",\n" : "\n";
  }
  text += "    ]\n  }\n}\n";
  return text;
}

bool WriteLevels(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  bool ok = true;
  for (int level = kFirstGeneratedLevel; level <= kLastGeneratedLevel; ++level) {
    const GeneratedLevel generated = Generate(level);
    for (const std::string& line : CheckTrack(generated.track, level)) {
      std::cerr << "level " << level << ": " << line << "\n";
      ok = false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.json", level);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << LevelFileText(generated);
    if (!out) {
      std::cerr << "cannot write " << (folder / name).string() << "\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace levelgen
