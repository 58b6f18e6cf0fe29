/*
 * Turns a level's JSON file into a LevelData, with two degrees of strictness. Load gives up the
 * whole level when the file cannot be opened or parsed, lacks its name or index, or carries
 * another index; a faulty track only loses its faulty parts. TrackLayout::Parse settles the finish
 * line first, because ParsePiece measures each piece's place against it. Number and Flag keep an
 * absent member, which takes a default, apart from one of the wrong type, which gives nullopt and
 * makes the caller reject it.
 */
#include "Content/Scenes/LevelData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>

#include "Content/ContentLocation.h"
#include "Engine/Log/Log.h"

namespace {

constexpr std::array<std::pair<std::string_view, TrackPiece::Kind>, 7> kKinds{{
    {"cubeBox", TrackPiece::Kind::CubeBox},
    {"obstacle", TrackPiece::Kind::Obstacle},
    {"man", TrackPiece::Kind::Man},
    {"greenRay", TrackPiece::Kind::GreenRay},
    {"redRay", TrackPiece::Kind::RedRay},
    {"bulletShooter", TrackPiece::Kind::BulletShooter},
    {"gate", TrackPiece::Kind::Gate},
}};
constexpr std::size_t kExcerpt = 40;

std::string Excerpt(const nlohmann::json& value) {
  std::string text = value.dump();
  if (text.size() > kExcerpt) text = text.substr(0, kExcerpt) + "...";
  return text;
}

// A number member, or `fallback` when absent; nullopt when it is there but not a finite number.
std::optional<float> Number(const nlohmann::json& piece, const char* key, float fallback) {
  // The key is tested first because operator[] on a const json requires it to exist.
  if (!piece.contains(key)) return fallback;
  const nlohmann::json& v = piece[key];
  if (!v.is_number() || !std::isfinite(v.get<double>())) return std::nullopt;
  return v.get<float>();
}

// Only a JSON boolean counts: a 1 or a quoted "true" gives nullopt, not a set flag.
std::optional<bool> Flag(const nlohmann::json& piece, const char* key) {
  if (!piece.contains(key)) return false;
  if (!piece[key].is_boolean()) return std::nullopt;
  return piece[key].get<bool>();
}

std::optional<TrackPiece> ParsePiece(const nlohmann::json& piece, float finishZ) {
  if (!piece.is_object() || !piece.contains("kind") || !piece["kind"].is_string()) return std::nullopt;
  TrackPiece out;
  const std::string kind = piece["kind"].get<std::string>();
  bool known = false;
  for (const auto& [name, k] : kKinds) {
    if (name == kind) {
      out.kind = k;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  // An absent z becomes -1, which is below kStartRoom, so a piece without a position fails the
  // range check further down.
  const auto x = Number(piece, "x", 0.f), z = Number(piece, "z", -1.f), ratio = Number(piece, "ratio", 1.f);
  const auto certain = Number(piece, "certainLevelRatio", 0.f), closing = Number(piece, "closingRatio", 1.f);
  const auto gateType = Number(piece, "gateType", 0.f);
  const auto closed = Flag(piece, "closed"), moving = Flag(piece, "moving"), hasCube = Flag(piece, "hasCube"),
             wall = Flag(piece, "wall");
  if (!x || !z || !ratio || !certain || !closing || !gateType || !closed || !moving || !hasCube || !wall) return std::nullopt;
  // With finishZ at 40, z may run from 6 to 32 and x from -4 to 4, the ends included.
  if (std::abs(*x) > TrackLayout::kHalfWidth || *z < TrackLayout::kStartRoom || *z > finishZ - TrackLayout::kFinishRoom) {
    return std::nullopt;
  }
  // A value gate may start below zero (a trap the player shoots up); every other number is a strength.
  const bool gate = out.kind == TrackPiece::Kind::Gate;
  if ((gate ? *ratio == 0.f : *ratio <= 0.f) || *certain < 0.f || *closing <= 0.f || *gateType < 0.f || *gateType > 6.f) return std::nullopt;
  out.x = *x;
  out.z = *z;
  out.ratio = *ratio;
  // The key's presence sets the flag, so a written ratio of 0 still differs from none at all.
  out.certainLevel = piece.contains("certainLevelRatio");
  out.certainLevelRatio = *certain;
  out.closed = *closed;
  out.closingRatio = *closing;
  out.moving = *moving;
  out.hasCube = *hasCube;
  // The fraction is cut off: 2.7 passes the range check and becomes 2.
  out.gateType = static_cast<int>(*gateType);
  out.wall = *wall;
  return out;
}

}  // namespace

TrackLayout TrackLayout::Parse(const nlohmann::json& track) {
  TrackLayout layout;
  if (!track.is_object()) return layout;
  // The shortest track accepted is 6 + 8 = 14, where a piece fits only at z 6. An absent finishZ
  // gives 40 and passes, so the else branch runs only when the key is there for Excerpt to read.
  if (const auto finish = Number(track, "finishZ", kDefaultFinishZ); finish && *finish >= kStartRoom + kFinishRoom) {
    layout.finishZ = std::min(*finish, 1000.f);
  } else {
    engine::Log::Error("LevelData: finishZ " + Excerpt(track["finishZ"]) + " is not a track length; " +
                       std::to_string(static_cast<int>(kDefaultFinishZ)) + " is used");
  }
  if (!track.contains("pieces") || !track["pieces"].is_array()) return layout;
  const nlohmann::json& pieces = track["pieces"];
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Counts the pieces kept, not the entries read, so rejected entries take no room from the
    // limit.
    if (layout.pieces.size() == kMaxPieces) {
      engine::Log::Error("LevelData: more than " + std::to_string(kMaxPieces) + " track pieces; the rest is left out");
      break;
    }
    if (auto piece = ParsePiece(pieces[i], layout.finishZ)) {
      layout.pieces.push_back(*piece);
    } else {
      engine::Log::Error("LevelData: track piece " + std::to_string(i) + " left out: " + Excerpt(pieces[i]));
    }
  }
  return layout;
}

std::filesystem::path LevelData::ContentDirectory() { return ContentLocation::Directory(); }

std::filesystem::path LevelData::PathFor(int buildIndex) {
  char file[32];
  // Two digits are a minimum: index 3 gives level_03.json, and 100 gives level_100.json.
  std::snprintf(file, sizeof file, "level_%02d.json", buildIndex);
  return ContentDirectory() / "Levels" / file;
}

std::optional<LevelData> LevelData::Load(int buildIndex) {
  const auto path = PathFor(buildIndex);
  std::ifstream in(path);
  if (!in) {
    engine::Log::Error("LevelData: cannot open " + path.string());
    return std::nullopt;
  }
  LevelData data;
  try {
    in >> data.document;
    data.buildIndex = data.document.at("buildIndex").get<int>();
    data.name = data.document.at("name").get<std::string>();
  } catch (const std::exception& e) {
    engine::Log::Error("LevelData: " + path.string() + ": " + e.what());
    return std::nullopt;
  }
  // Catches a file stored under another level's number, which would otherwise load as the wrong
  // level.
  if (data.buildIndex != buildIndex) {
    engine::Log::Error("LevelData: " + path.string() + " is for build index " +
                       std::to_string(data.buildIndex));
    return std::nullopt;
  }
  if (data.document.contains("track")) data.track = TrackLayout::Parse(data.document["track"]);
  return data;
}
