#pragma once
// Signing of requests to the publisher's API server (HMAC-SHA256 over the URL or body with
// the shared secret of the build) and JSON GET/POST with a logged command line.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Net/HttpClient.h"
#include "Nimbo/Tools/Utils/NBRestError.h"

namespace Nimbo {

class NBAPIHelpers {
 public:
  using Callback = std::function<void(const std::optional<std::string>& response,
                                      const std::optional<NBRestError>& error)>;

  // The build configuration as the core settings give it. These helpers sit below the
  // module framework, so the framework installs the source that reads its settings
  // (NBMainSettings::ProvideApiConfiguration); without a source all three are empty.
  struct Configuration {
    std::string apiKey;
    std::string secret;
    std::string apiUrl;
  };
  using ConfigurationSource = std::function<std::optional<Configuration>()>;
  static void SetConfigurationSource(ConfigurationSource source);

  static constexpr const char* SECRET_ENV = "NIMBO_API_SECRET";
  static constexpr std::size_t SECRET_LENGTH = 16;

  // 43 characters: the Base64 HMAC-SHA256 of the message without its one padding "=".
  static std::string CreateToken(std::string_view message);
  // The client id of the authorization headers: the API key of the core settings, trimmed,
  // or else the MD5 of the secret in lower-case hex.
  static std::string GetBitString();
  // "hmac <client id> <token of content>" as the web-request helpers send it.
  static std::string CreateAuthorizationHeader(std::string_view content);
  // 10 characters of the token without "+", "/" and "=".
  static std::string CreateUniqueId(std::string_view text);
  static std::string CreateUniqueId(std::span<const std::string> parts);

  // The token signs the full URL (query included).
  static engine::HttpClient::RequestId GET(std::string url, Callback callback);
  // The token signs the body only.
  static engine::HttpClient::RequestId POST(std::string url, std::string body, Callback callback);
  static void HandleResponse(const engine::HttpRequest& request,
                             const engine::HttpResponse& response, const Callback& callback);
  // Log the request as a command line (never with its authorization value); answer the
  // text that was logged.
  static std::string PrintGetRequest(const engine::HttpRequest& request);
  static std::string PrintPostRequest(const engine::HttpRequest& request);

  // Build configuration. The secret comes from $NIMBO_API_SECRET, else from the core
  // settings' ApiSecret; SetSecret replaces both (tools, tests).
  static void SetSecret(std::string secret);
  static bool HasSecret();
  // Forget a secret read earlier, so that the next use reads the configuration again.
  static void ReloadSecret();
  // The publisher's API server: SetApiUrl (the --api-url flag) wins over the core
  // settings' ApiUrl. No trailing slash.
  static void SetApiUrl(std::string url);
  // Back to the settings' ApiUrl (a new session in the same process).
  static void ClearApiUrl();
  static std::string ApiUrl();

 private:
  static std::string Secret();
  static std::string HeaderLine(const engine::HttpRequest& request);
};

}  // namespace Nimbo
