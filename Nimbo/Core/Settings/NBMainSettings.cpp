/*
 * Reads the core settings over their defaults and hands the API part of them to the request
 * helpers.
 */
#include "Nimbo/Core/Settings/NBMainSettings.h"

#include <mutex>

#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

namespace Nimbo {

void NBMainSettings::Read(const JSONNode& asset) {
  // The base class reads the shared fields; without this call they would keep their defaults.
  NBModuleSettings::Read(asset);
  if (asset.HasKey("ApiKey")) ApiKey = asset["ApiKey"].Value();
  if (asset.HasKey("LogLevel")) {
    // Any number other than 0 counts as Verbose.
    LogLevel = asset["LogLevel"].AsInt() == 0 ? Nimbo::LogLevel::None : Nimbo::LogLevel::Verbose;
  }
  if (asset.HasKey("AmazonStoreSetup")) AmazonStoreSetup = asset["AmazonStoreSetup"].AsBool();
  if (asset.HasKey("QaModeInEditor")) QaModeInEditor = asset["QaModeInEditor"].AsBool();
  if (asset.HasKey("ApiSecret")) ApiSecret = asset["ApiSecret"].Value();
  if (asset.HasKey("ApiUrl")) ApiUrl = asset["ApiUrl"].Value();
}

void NBMainSettings::ProvideApiConfiguration() {
  static std::once_flag once;
  // Many modules may call this, but the source is installed once.
  std::call_once(once, [] {
    NBAPIHelpers::SetConfigurationSource([]() -> std::optional<NBAPIHelpers::Configuration> {
      // The shared pointer keeps the asset alive while it is read, even if Unload runs meanwhile.
      const auto main = settings();
      if (!main) return std::nullopt;
      return NBAPIHelpers::Configuration{main->ApiKey, main->ApiSecret, main->ApiUrl};
    });
  });
}

}  // namespace Nimbo
