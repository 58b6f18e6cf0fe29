#pragma once
// The 32 named physics layers and the bit masks built from their names.
//
// Layer indices are project settings shared by every engine in the process. Predefined:
//   0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI",
//   6 "Cube", 7 "Ground", 8 "MergeField", 9 "UpgradeField", 10 "GadsmeAd", 11 "Bullet",
//   12 "Runner", 13 "Obstacle", 14 "Gate", 15 "Track".
// The others are unnamed until SetLayerName gives them a name.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  static constexpr int kLayerCount = 32;

  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: a mask reads as its bits
  constexpr operator int() const { return value; }  // NOLINT

  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // The bits of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(std::span<const std::string> names);
  // Renames (or with "" unnames) a layer; out-of-range indices are ignored.
  static void SetLayerName(int layer, std::string name);
};

}  // namespace engine
