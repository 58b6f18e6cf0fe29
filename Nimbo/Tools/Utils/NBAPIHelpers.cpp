/*
 * Builds signed GET and POST requests, sends them through the current engine's HTTP client and
 * hands the outcome to a callback. A request is filled in first, then signed, logged and sent; its
 * response comes back through HandleResponse. Signing draws on one process-wide state behind a
 * mutex, which holds the secret, a URL override and the source of the settings. The secret is
 * looked up on first need and kept until it is set or reset, while the API key and the settings'
 * URL are read from the source at each use.
 */
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Crypto/Crypto.h"
#include "Nimbo/Tools/Utils/LogExcerpt.h"

namespace Nimbo {

namespace {

// The lock guards the other three fields. An unset optional means "not resolved" or "no override";
// an empty string counts as a value and stops further lookup.
struct Config {
  std::mutex lock;
  std::optional<std::string> secret;  // resolved once, then kept
  std::optional<std::string> apiUrl;  // run-time override
  NBAPIHelpers::ConfigurationSource source;
};

Config& State() {
  static Config config;
  return config;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

bool IsAuthorization(std::string_view name) {
  // Must stay lower case, since only the header's name is lowered before comparing.
  constexpr std::string_view kName = "authorization";
  return name.size() == kName.size() &&
         std::equal(name.begin(), name.end(), kName.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Read outside the lock: the source loads a settings asset.
std::optional<NBAPIHelpers::Configuration> Configured() {
  NBAPIHelpers::ConfigurationSource source;
  {
    std::lock_guard lock(State().lock);
    // Copied so that the call below runs with the lock released; std::mutex is not recursive, so a
    // source that calls back into these helpers would otherwise deadlock.
    source = State().source;
  }
  return source ? source() : std::nullopt;
}

std::string ResolveSecret() {
  // An environment variable that is set but empty counts as unset and falls through to the
  // settings.
  if (const char* env = std::getenv(NBAPIHelpers::SECRET_ENV); env && *env) return env;
  if (const auto config = Configured()) return config->secret;
  return {};
}

// JSON headers whose authorization signs `content`.
engine::HttpHeaders SignedHeaders(std::string_view content) {
  return {{"Content-Type", "application/json"},
          {"Authorization",
           "HMAC " + NBAPIHelpers::GetBitString() + " " + NBAPIHelpers::CreateToken(content)}};
}

// The completion runs on the main thread: it logs the answer and hands it to the callback.
engine::HttpClient::RequestId Send(const engine::HttpRequest& request,
                                   NBAPIHelpers::Callback callback) {
  // The lambda keeps its own copy of the request, because the caller's local one is gone by the
  // time a later response arrives.
  return engine::Engine::Current().http().Send(
      request, [request, callback = std::move(callback)](const engine::HttpResponse& response) {
        NBAPIHelpers::HandleResponse(request, response, callback);
      });
}

}  // namespace

std::string NBAPIHelpers::Secret() {
  auto& state = State();
  {
    std::lock_guard lock(state.lock);
    if (state.secret) return *state.secret;
  }
  std::string resolved = ResolveSecret();  // outside the lock: the source takes it too
  std::lock_guard lock(state.lock);
  // Checked again because another thread may have stored a secret while this one was resolving:
  // the stored value wins and this result is dropped. It also keeps the messages below to one per
  // stored lookup.
  if (!state.secret) {
    state.secret = std::move(resolved);
    if (state.secret->empty()) {
      engine::Log::Error(std::string("[NB REST] The API signing secret is not configured: set ") +
                         SECRET_ENV + " or ApiSecret in NBMainSettings. Requests will be rejected.");
    } else if (state.secret->size() != SECRET_LENGTH) {
      engine::Log::Warning("[NB REST] The API signing secret should be " +
                           std::to_string(SECRET_LENGTH) + " characters long.");
    }
  }
  return *state.secret;
}

// A secret that is already resolved stays in use after the source changes; ReloadSecret makes the
// next use consult the new source.
void NBAPIHelpers::SetConfigurationSource(ConfigurationSource source) {
  std::lock_guard lock(State().lock);
  State().source = std::move(source);
}

// Even an empty string counts as resolved here, so the environment and settings are ignored until
// ReloadSecret.
void NBAPIHelpers::SetSecret(std::string secret) {
  std::lock_guard lock(State().lock);
  State().secret = std::move(secret);
}

bool NBAPIHelpers::HasSecret() { return !Secret().empty(); }

void NBAPIHelpers::ReloadSecret() {
  std::lock_guard lock(State().lock);
  State().secret.reset();
}

void NBAPIHelpers::SetApiUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  std::lock_guard lock(State().lock);
  State().apiUrl = std::move(url);
}

void NBAPIHelpers::ClearApiUrl() {
  std::lock_guard lock(State().lock);
  State().apiUrl.reset();
}

std::string NBAPIHelpers::ApiUrl() {
  {
    std::lock_guard lock(State().lock);
    // An override wins by being present, even when it is empty.
    if (State().apiUrl) return *State().apiUrl;
  }
  const auto config = Configured();
  std::string url = config ? config->apiUrl : std::string();
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string NBAPIHelpers::CreateToken(std::string_view message) {
  const std::string secret = Secret();
  // 32 bytes encode to 11 groups of 4, so 44 characters before the padding is dropped.
  std::string token = engine::Crypto::Base64Encode(engine::Crypto::HmacSha256(secret, message));
  token.pop_back();  // a 32-byte digest always ends in exactly one "="
  return token;
}

std::string NBAPIHelpers::GetBitString() {
  if (const auto config = Configured()) {
    std::string key = Trim(config->apiKey);
    if (!key.empty()) return key;
  }
  return engine::Crypto::ToHex(engine::Crypto::Md5(Secret()));
}

std::string NBAPIHelpers::CreateAuthorizationHeader(std::string_view content) {
  return "hmac " + GetBitString() + " " + CreateToken(content);
}

std::string NBAPIHelpers::CreateUniqueId(std::string_view text) {
  std::string token = CreateToken(text);
  // Leaves letters and digits only. The id is repeatable: the same text under the same secret
  // gives the same id.
  std::erase_if(token, [](char c) { return c == '+' || c == '/' || c == '='; });
  return token.substr(0, 10);
}

std::string NBAPIHelpers::CreateUniqueId(std::span<const std::string> parts) {
  std::string text;
  // Parts are joined without a separator, so their order matters but their boundaries do not:
  // "ab", "c" gives the same id as "a", "bc".
  for (const auto& p : parts) text += p;
  return CreateUniqueId(text);
}

std::string NBAPIHelpers::HeaderLine(const engine::HttpRequest& request) {
  std::string line;
  for (const auto& [name, value] : request.headers) {
    if (IsAuthorization(name)) continue;
    line += "-H \"" + name + ": " + value + "\" ";
  }
  return line;
}

std::string NBAPIHelpers::PrintGetRequest(const engine::HttpRequest& request) {
  std::string text;
  try {
    text = "[NB REST] GET Request sent : curl " + request.url + " " + HeaderLine(request);
  } catch (const std::exception& e) {
    // A failure while building the text is logged in its place and does not stop GET from sending.
    text = e.what();
  }
  engine::Log::Info(text);
  return text;
}

std::string NBAPIHelpers::PrintPostRequest(const engine::HttpRequest& request) {
  std::string text;
  try {
    text = "[NB REST] POST Request sent : curl -v \"" + request.url + "\" -d '" + request.body +
           "' " + HeaderLine(request);
  } catch (const std::exception& e) {
    text = e.what();
  }
  engine::Log::Info(text);
  return text;
}

engine::HttpClient::RequestId NBAPIHelpers::GET(std::string url, Callback callback) {
  engine::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  // Signs request.url because url has been moved from; the signed text must be exactly the URL
  // that is sent.
  request.headers = SignedHeaders(request.url);
  PrintGetRequest(request);
  return Send(request, std::move(callback));
}

engine::HttpClient::RequestId NBAPIHelpers::POST(std::string url, std::string body,
                                                 Callback callback) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  request.headers = SignedHeaders(request.body);
  PrintPostRequest(request);
  return Send(request, std::move(callback));
}

// The callback gets exactly one of its two arguments: the body on success, the error otherwise. It
// may be empty, and the outcome is still logged.
void NBAPIHelpers::HandleResponse(const engine::HttpRequest& request,
                                  const engine::HttpResponse& response, const Callback& callback) {
  if (response.ok) {
    // Only the log line is shortened; the callback receives the whole body.
    engine::Log::Info("[NB REST] Response: " + LogExcerpt(response.body));
    if (callback) callback(response.body, std::nullopt);
    return;
  }
  NBRestError error{response.status, response.error, response.body};
  engine::Log::Error("[NB REST] Request error: " + request.method + " " + request.url + " " +
                     error.message + " " + LogExcerpt(response.body));
  if (callback) callback(std::nullopt, error);
}

}  // namespace Nimbo
