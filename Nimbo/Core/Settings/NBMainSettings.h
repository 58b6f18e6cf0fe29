#pragma once
// Settings of the core module, and the build configuration of the publisher's API: the
// API key, the shared signing secret and the server address.
#include <string>
#include <string_view>

#include "Nimbo/Core/Settings/NBModuleSettingsAbstract.h"

namespace Nimbo {

enum class LogLevel : int { None = 0, Verbose = 1 };

class NBMainSettings : public NBModuleSettingsAbstract<NBMainSettings> {
 public:
  static constexpr std::string_view NAME = "NBMainSettings";
  static constexpr std::string_view PATH = "Nimbo/NBMainSettings";

  std::string ApiKey;
  Nimbo::LogLevel LogLevel = Nimbo::LogLevel::Verbose;
  bool AmazonStoreSetup = false;
  bool QaModeInEditor = false;
  // The 16-character secret requests are signed with (overridden by $NIMBO_API_SECRET).
  std::string ApiSecret;
  // Base address of the publisher's API server, without a trailing slash.
  std::string ApiUrl;

  void Read(const JSONNode& asset) override;

  // Makes these settings the source of the request helpers' API key, secret and address
  // (read on each use, so a reloaded asset counts). Every module does this when created.
  static void ProvideApiConfiguration();
};

}  // namespace Nimbo
