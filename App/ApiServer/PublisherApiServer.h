#pragma once
// A local stand-in for the publisher's API server: signed A/B-test and config entries from
// fixture files, the conversion-event endpoint, an IP-geolocation answer and the hosted
// remote-configuration service's key values, over real HTTP.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "App/ApiServer/RequestSignature.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace apiserver {

struct PublisherApiServerConfig {
  // One "<application id>.json" per game: the entries GET /v1/abtests/<id> answers with;
  // and "firebase/<application id>.json": what GET /v1/remoteconfig/<id> answers with.
  std::filesystem::path fixtures;
  std::string apiKey;
  std::string secret;
  std::string countryCode = "US";
  std::string region = "CA";
  // Signed conversion events are appended here, one JSON text per line (empty: not kept).
  std::filesystem::path cpeOut;
};

class PublisherApiServer {
 public:
  static constexpr const char* kRemoteConfigFolder = "firebase";

  using LineSink = std::function<void(const std::string&)>;

  // Request log lines go to `sink` (the executable prints them on stdout).
  explicit PublisherApiServer(PublisherApiServerConfig config, LineSink sink = {});
  ~PublisherApiServer();
  PublisherApiServer(const PublisherApiServer&) = delete;
  PublisherApiServer& operator=(const PublisherApiServer&) = delete;

  // Binds 127.0.0.1:port (0: any free port). The bound port, or -1.
  int Bind(int port);
  // Serves until Stop (blocking; run it on its own thread for in-process use).
  bool Run();
  // Returns once Run accepts connections (or has ended), so that Stop cannot come too early.
  void WaitUntilReady() const;
  void Stop();
  int port() const { return port_; }

  // The URL the client must have signed for a GET: scheme, Host header and raw target.
  static std::string SignedUrl(const httplib::Request& req);
  // Application ids become file names: letters, digits, '.', '_' and '-', not only dots.
  static bool IsSafeAppId(const std::string& appId);

 private:
  void Routes();
  bool Authorized(const httplib::Request& req, std::string_view message,
                  httplib::Response& res) const;
  void ServeAbTests(const httplib::Request& req, httplib::Response& res) const;
  void ServeCpe(const httplib::Request& req, httplib::Response& res);
  void ServeGeolocation(const httplib::Request& req, httplib::Response& res) const;
  void ServeRemoteConfig(const httplib::Request& req, httplib::Response& res) const;
  void Emit(const std::string& line) const;

  PublisherApiServerConfig config_;
  RequestSignature signature_;
  LineSink sink_;
  std::unique_ptr<httplib::Server> server_;
  std::mutex cpeLock_;
  int port_ = -1;
  std::atomic<bool> runEnded_{false};
};

}  // namespace apiserver
