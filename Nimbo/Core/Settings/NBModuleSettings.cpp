/*
 * Reads the fields common to all settings assets.
 */
#include "Nimbo/Core/Settings/NBModuleSettings.h"

#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

void NBModuleSettings::Read(const JSONNode& asset) {
  if (asset["moduleInfo"].IsObject()) moduleInfo.Read(asset["moduleInfo"]);
  // Each channel falls back on its own: with the default white, an object holding only "r": 0.5
  // gives (0.5, 1, 1, 1).
  if (const auto c = asset["LogColor"]; c.IsObject()) {
    LogColor = engine::Color(c.HasKey("r") ? c["r"].AsFloat() : LogColor.r,
                             c.HasKey("g") ? c["g"].AsFloat() : LogColor.g,
                             c.HasKey("b") ? c["b"].AsFloat() : LogColor.b,
                             c.HasKey("a") ? c["a"].AsFloat() : LogColor.a);
  }
  if (asset.HasKey("logEnabled")) logEnabled = asset["logEnabled"].AsBool();
}

}  // namespace Nimbo
