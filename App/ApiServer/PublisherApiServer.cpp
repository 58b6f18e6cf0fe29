/*
 * Answers a small HTTP API on the loopback address from fixture files and configured values. The
 * constructor registers the handlers; Bind, then Run, then Stop is the order of use, and Run
 * blocks its thread. Signed routes go through Authorized first, which writes the 401 itself, and
 * ids taken from the path must pass IsSafeAppId before they become file names. Handlers run on the
 * HTTP library's worker threads, so appends to the event file are serialised by cpeLock_.
 */
#include "App/ApiServer/PublisherApiServer.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "Engine/Storage/FileUtil.h"

namespace apiserver {

namespace {

constexpr const char* kJson = "application/json";

// Building the object through the JSON library escapes quotes in the message. Its dump throws on
// text that is not UTF-8; handlers that echo an application id do so only after IsSafeAppId has
// limited it to ASCII.
std::string ErrorBody(std::string_view message) {
  return nlohmann::json{{"error", message}}.dump();
}

// Enough names for the regions the consent flow distinguishes; other codes echo the code.
std::string CountryName(const std::string& code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kNames{{
      {"US", "United States"}, {"FR", "France"},  {"DE", "Germany"}, {"GB", "United Kingdom"},
      {"ES", "Spain"},         {"IT", "Italy"},   {"NL", "Netherlands"}, {"BR", "Brazil"},
      {"CA", "Canada"},        {"JP", "Japan"},   {"IN", "India"},   {"TR", "Turkey"},
  }};
  for (const auto& [c, name] : kNames) {
    // The match is exact and case-sensitive: "FR" gives "France", while "fr" falls through and
    // comes back as "fr".
    if (c == code) return std::string(name);
  }
  return code;
}

}  // namespace

// The signature is built from config_, not from the parameter, which has already been moved from.
// This relies on config_ being declared before signature_ in the class, since members are
// initialised in declaration order.
PublisherApiServer::PublisherApiServer(PublisherApiServerConfig config, LineSink sink)
    : config_(std::move(config)),
      signature_(config_.apiKey, config_.secret),
      sink_(std::move(sink)),
      server_(std::make_unique<httplib::Server>()) {
  Routes();
}

// Stop does not join anything: a thread still inside Run uses server_ and runEnded_, so the owner
// must join it before this object is destroyed.
PublisherApiServer::~PublisherApiServer() { Stop(); }

int PublisherApiServer::Bind(int port) {
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    // The library reports only success or failure for a fixed port, so the result is mapped to the
    // same port-or-minus-one form that bind_to_any_port returns.
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  return port_;
}

bool PublisherApiServer::Run() {
  const bool ok = server_->listen_after_bind();
  // Set however listening ended, so that a thread polling in WaitUntilReady is released even when
  // the server never started to run.
  runEnded_ = true;
  return ok;
}

void PublisherApiServer::WaitUntilReady() const {
  while (!server_->is_running() && !runEnded_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PublisherApiServer::Stop() {
  if (server_) server_->stop();
}

std::string PublisherApiServer::SignedUrl(const httplib::Request& req) {
  return "http://" + req.get_header_value("Host") + req.target;
}

bool PublisherApiServer::IsSafeAppId(const std::string& appId) {
  if (appId.empty() || appId.size() > 200) return false;
  const bool charsOk = std::all_of(appId.begin(), appId.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
  });
  // The character test alone would let ".." through. "a..b" passes both tests, because without a
  // separator it is just a plain file name.
  const bool onlyDots = appId.find_first_not_of('.') == std::string::npos;
  return charsOk && !onlyDots;
}

void PublisherApiServer::Emit(const std::string& line) const {
  // Calling an empty std::function throws, and the sink is optional.
  if (sink_) sink_(line);
}

// On failure the response is already complete, so a caller has only to return. What `message`
// holds depends on the route: the full URL for the A/B tests, the raw body for conversion events.
bool PublisherApiServer::Authorized(const httplib::Request& req, std::string_view message,
                                    httplib::Response& res) const {
  if (signature_.Verify(req.get_header_value("Authorization"), message)) return true;
  res.status = 401;
  res.set_content(ErrorBody("invalid signature"), kJson);
  return false;
}

void PublisherApiServer::Routes() {
  using Handler = httplib::Server::Handler;
  struct Route {
    const char* pattern;
    const char* method;
    Handler handler;
  };
  const Route routes[] = {
      // The game's path, and the QA console's variant with a trailing slash.
      {R"(/v1/abtests/([^/]+)/?)", "GET",
       [this](const httplib::Request& req, httplib::Response& res) { ServeAbTests(req, res); }},
      {"/v1/adjust-events/cpe", "POST",
       [this](const httplib::Request& req, httplib::Response& res) { ServeCpe(req, res); }},
      {"/json/", "GET",
       [this](const httplib::Request& req, httplib::Response& res) { ServeGeolocation(req, res); }},
      {R"(/v1/remoteconfig/([^/]+))", "GET",
       [this](const httplib::Request& req, httplib::Response& res) { ServeRemoteConfig(req, res); }},
  };
  using Register = httplib::Server& (httplib::Server::*)(const std::string&, Handler);
  const std::pair<std::string_view, Register> methods[] = {
      {"GET", &httplib::Server::Get},       {"POST", &httplib::Server::Post},
      {"PUT", &httplib::Server::Put},       {"PATCH", &httplib::Server::Patch},
      {"DELETE", &httplib::Server::Delete}, {"OPTIONS", &httplib::Server::Options},
  };
  // A known path asked with another method is told which one it takes, not "not found".
  for (const Route& route : routes) {
    // Each pattern is registered once for each of the six methods, so four routes make 24
    // handlers: the real one for its own method and a 405 answer for the other five.
    for (const auto& [method, add] : methods) {
      if (method == route.method) {
        (server_.get()->*add)(route.pattern, route.handler);
      } else {
        (server_.get()->*add)(route.pattern, [allow = std::string(route.method)](
                                                 const httplib::Request&, httplib::Response& res) {
          // `allow` is captured as an owned string because this handler lives in server_ long
          // after the local route table is gone.
          res.status = 405;
          res.set_header("Allow", allow);
          res.set_content(ErrorBody("method not allowed; use " + allow), kJson);
        });
      }
    }
  }
  // Called once a response is settled, so the line carries the final status, including the
  // library's own 404 for an unknown path. It may run on a worker thread, so the sink must cope
  // with concurrent calls.
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    Emit(req.method + " " + req.target + " -> " + std::to_string(res.status));
  });
}

void PublisherApiServer::ServeAbTests(const httplib::Request& req, httplib::Response& res) const {
  // The signature is checked before the id and the file, so an unsigned request gets a 401 whether
  // or not the application exists.
  if (!Authorized(req, SignedUrl(req), res)) return;
  const std::string appId = req.matches[1];
  if (!IsSafeAppId(appId)) {
    res.status = 400;
    res.set_content(ErrorBody("bad application id"), kJson);
    return;
  }
  // Served as stored, so that fixtures can also hold the malformed answers clients must
  // survive; the file is read per request so tests may change it between sessions.
  const auto text = engine::FileUtil::ReadText(config_.fixtures / (appId + ".json"));
  if (!text) {
    res.status = 404;
    res.set_content(ErrorBody("unknown application " + appId), kJson);
    return;
  }
  res.status = 200;
  res.set_content(*text, kJson);
}

void PublisherApiServer::ServeRemoteConfig(const httplib::Request& req,
                                           httplib::Response& res) const {
  // The hosted configuration service is not the publisher's: its answers are not signed.
  const std::string appId = req.matches[1];
  // This route has no signature check, so the id test is the first thing that stands between the
  // path and the file system.
  if (!IsSafeAppId(appId)) {
    res.status = 400;
    res.set_content(ErrorBody("bad application id"), kJson);
    return;
  }
  // As stored and read per request, like the A/B tests: editing the file turns a flag on.
  const auto text =
      engine::FileUtil::ReadText(config_.fixtures / kRemoteConfigFolder / (appId + ".json"));
  if (!text) {
    res.status = 404;
    res.set_content(ErrorBody("no remote configuration for " + appId), kJson);
    return;
  }
  res.status = 200;
  res.set_content(*text, kJson);
}

void PublisherApiServer::ServeCpe(const httplib::Request& req, httplib::Response& res) {
  if (!Authorized(req, req.body, res)) return;
  // Checked without exceptions, so that the parse further down works on text already known to be
  // valid. The check also runs when events are not kept.
  if (!nlohmann::json::accept(req.body)) {
    res.status = 400;
    res.set_content(ErrorBody("body is not JSON"), kJson);
    return;
  }
  if (!config_.cpeOut.empty()) {
    // Held from opening the file to the end of the handler's storing block, so that two events
    // arriving together cannot mix within a line.
    std::lock_guard lock(cpeLock_);
    std::ofstream out(config_.cpeOut, std::ios::app | std::ios::binary);
    // One event per line: the compact form keeps line breaks inside the body out.
    out << nlohmann::ordered_json::parse(req.body).dump() << '\n';
    // A file that could not be opened also ends up here, because writing to a failed stream leaves
    // it failed.
    if (!out) {
      res.status = 500;
      res.set_content(ErrorBody("could not store the event"), kJson);
      return;
    }
  }
  res.status = 200;
  res.set_content(R"({"status":"ok"})", kJson);
}

void PublisherApiServer::ServeGeolocation(const httplib::Request& req,
                                          httplib::Response& res) const {
  // A list made up only of pairs that begin with a string becomes a JSON object. With the default
  // settings it holds "United States", "US" and "CA", the last under both region keys.
  const nlohmann::json body{
      {"status", "success"},
      {"country", CountryName(config_.countryCode)},
      {"countryCode", config_.countryCode},
      {"region", config_.region},
      {"regionName", config_.region},
      {"query", req.remote_addr},
  };
  res.status = 200;
  res.set_content(body.dump(), kJson);
}

}  // namespace apiserver
