/*
 * Runs a fetch from request to completion and keeps fetched values apart from the active ones.
 * FetchAsync queues the completion and starts a round unless one is pending; the round ends in
 * Finish, reached by the cache shortcut, an early failure or OnAnswer. ActivateAsync then moves
 * the fetched values into the map that GetValue searches before the defaults. The Pending status
 * acts as the lock of a round, so callers that arrive meanwhile share its result.
 */
#include "Platform/RemoteConfigService/RemoteConfigService.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "Engine/Log/Log.h"
#include "Engine/Device/Application.h"
#include "Platform/RemoteConfigService/RemoteConfigAnswer.h"
#include "Platform/RemoteConfigService/RemoteConfigHost.h"

namespace platform {

namespace {

constexpr const char* kPath = "/v1/remoteconfig/";
constexpr std::size_t kExcerpt = 200;

// Outside text in a log line: one line, cut to a readable length and marked as cut.
std::string Excerpt(std::string_view text) {
  std::string out(text.substr(0, kExcerpt));
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  if (text.size() > kExcerpt) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string IsoUtc(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

}  // namespace

RemoteConfigService& RemoteConfigService::DefaultInstance() {
  return RemoteConfigHost::Current().service;
}

void RemoteConfigService::SetDefaultsAsync(Values defaults, Done done) {
  host_.Later([this, defaults = std::move(defaults), done = std::move(done)]() mutable {
    defaults_ = std::move(defaults);
    if (done) done();
  });
}

void RemoteConfigService::FetchAsync(std::chrono::seconds cacheLifetime, Done done) {
  // Queued before the pending check, so that a caller arriving during a round is released by that
  // round's Finish.
  waiting_.push_back(std::move(done));
  if (info_.lastFetchStatus == LastFetchStatus::Pending) return;

  const std::time_t now = host_.engine().application().Now();
  // Being fresh takes a last round that succeeded as well as a young fetchTime, so after a failure
  // the server is asked again. With a lifetime of 60 seconds, a fetch 59 seconds old is fresh and
  // one 60 seconds old is not.
  const bool fresh = cacheLifetime.count() > 0 && info_.fetchTime != 0 &&
                     info_.lastFetchStatus == LastFetchStatus::Success &&
                     now - info_.fetchTime < cacheLifetime.count();
  // Overwrites the status that the freshness test needs, so it has to come after it.
  info_.lastFetchStatus = LastFetchStatus::Pending;
  if (fresh) {
    // Served from the client's own cache: the fetched values stand as they are.
    host_.Later([this] { Finish(std::nullopt, {}); });
    return;
  }
  StartRequest();
}

void RemoteConfigService::StartRequest() {
  // Failures found before sending also go through Later, so completions do not run inside the
  // FetchAsync call.
  auto fail = [this](std::string why) {
    host_.Later([this, why = std::move(why)]() mutable { Finish(std::nullopt, std::move(why)); });
  };
  if (!host_.app.dependenciesAvailable()) return fail("the client is not initialized");
  if (host_.engine().application().internetReachability() ==
      engine::NetworkReachability::NotReachable) {
    return fail("offline");
  }
  // kPath begins with a slash, so trailing ones are removed; an address made only of slashes ends
  // up empty and counts as not configured.
  std::string base = host_.settings.serverUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) return fail("no server address is configured");

  engine::HttpRequest request;
  request.url = base + kPath + host_.app.AppId();
  request.headers = {{"Accept", "application/json"}};
  request.timeoutSeconds = host_.settings.fetchTimeoutSeconds;
  // Has to precede Send, which is handed the request by move.
  RecordInOutbox(request);
  host_.engine().http().Send(std::move(request),
                             [this](const engine::HttpResponse& response) { OnAnswer(response); });
}

void RemoteConfigService::OnAnswer(const engine::HttpResponse& response) {
  if (!response.ok) {
    std::string why = response.error.empty() ? "no answer" : response.error;
    if (!response.body.empty()) why += " " + Excerpt(response.body);
    return Finish(std::nullopt, std::move(why));
  }
  RemoteConfigAnswer answer = RemoteConfigAnswer::Parse(response.body);
  if (!answer.ok()) return Finish(std::nullopt, "bad answer (" + answer.error + "): " + Excerpt(response.body));
  Finish(std::move(answer.entries), {});
}

// An empty failure text means success, so a failing caller must pass a non-empty reason. On
// success, an absent map means the earlier values were kept.
void RemoteConfigService::Finish(std::optional<Values> fetched, std::string failure) {
  if (!failure.empty()) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFailure = std::move(failure);
    engine::Log::Warning("[RemoteConfigService] Fetch failed: " + info_.lastFailure);
  } else {
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.lastFailure.clear();
    // A round served from the cache skips this, so the age of the values keeps counting from the
    // request that brought them.
    if (fetched) {
      fetched_ = std::move(fetched);
      info_.fetchTime = host_.engine().application().Now();
    }
  }
  // A completion may fetch again: it joins a new round, not this one.
  std::vector<Done> done;
  // The status is settled by now, so a completion that reads Info sees this round's outcome.
  done.swap(waiting_);
  for (const auto& d : done) RemoteConfigHost::Guarded(d);
}

void RemoteConfigService::ActivateAsync(ActivateDone done) {
  host_.Later([this, done = std::move(done)] {
    // Tested when the continuation runs, so a fetch that finishes between the call and that frame
    // is included.
    const bool activated = fetched_.has_value();
    if (activated) {
      active_ = std::move(*fetched_);
      // Moving the map out leaves the optional engaged; without the reset the next activation
      // would report true and replace the active values with a moved-from map.
      fetched_.reset();
    }
    if (done) done(activated);
  });
}

ConfigValue RemoteConfigService::GetValue(std::string_view key) const {
  // A key whose remote text is empty still counts as found and hides its default.
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::DefaultValue};
  return {};
}

void RemoteConfigService::RecordInOutbox(const engine::HttpRequest& request) const {
  if (host_.settings.outboxFile.empty()) return;
  const nlohmann::json line{{"time", IsoUtc(host_.engine().application().Now())},
                            {"method", request.method},
                            {"url", request.url}};
  // Append mode keeps earlier requests, one JSON object per line. A file that cannot be opened
  // raises nothing here, and the fetch goes on.
  std::ofstream out(host_.engine().dataFolder() / host_.settings.outboxFile, std::ios::app);
  out << line.dump() << '\n';
}

}  // namespace platform
