#pragma once
// Asynchronous HTTP on libcurl's multi interface, pumped by the frame loop: transfers run
// inside Poll and completion callbacks run only there, on the caller's thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, DELETE, HEAD or any other verb
  std::string url;
  HttpHeaders headers;  // override default headers of the same name
  std::string body;
  double timeoutSeconds = 30.0;  // whole transfer; <= 0 means none
  // Largest decoded body (and largest header block) taken; 0: the client's limit.
  std::size_t maxResponseBytes = 0;
};

struct HttpResponse {
  bool ok = false;   // transport succeeded and status is 2xx
  long status = 0;   // 0 on transport failure
  std::string body;  // kept for error statuses too
  // curl's error text, "HTTP <status>", "offline" or "response larger than N bytes"
  std::string error;
  HttpHeaders headers;
};

class HttpClient {
 public:
  using RequestId = std::uint64_t;
  using Callback = std::function<void(const HttpResponse&)>;

  HttpClient();
  ~HttpClient();  // drops pending requests without calling back
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request; `done` runs exactly once from a later Poll unless cancelled.
  RequestId Send(HttpRequest request, Callback done);
  // Advances transfers without blocking and delivers finished ones.
  void Poll();
  // Blocks up to `max` for network activity (tools and tests; never in a frame).
  void Wait(std::chrono::milliseconds max);

  // A cancelled request never calls back. False if the id is unknown or already done.
  bool Cancel(RequestId id);
  void CancelAll();
  // Requests sent whose callback has not run yet.
  std::size_t Pending() const;

  // An answer that grows past the limit is cut off there and fails with status 0, so that
  // a huge or compressed-bomb answer costs neither memory nor a long frame.
  static constexpr std::size_t kDefaultMaxResponseBytes = std::size_t{1} << 20;
  void SetMaxResponseBytes(std::size_t bytes) { maxResponseBytes_ = bytes; }
  std::size_t maxResponseBytes() const { return maxResponseBytes_; }

  // Sent with every request; an empty value removes the header.
  void SetDefaultHeader(std::string name, std::string value);
  // While offline every new request fails on the next Poll with status 0 and "offline".
  void SetOffline(bool offline) { offline_ = offline; }
  bool offline() const { return offline_; }

 private:
  struct Transfer;
  struct Finished {
    RequestId id;
    Callback done;
    HttpResponse response;
  };

  void Collect();
  void Fail(RequestId id, Callback done, std::string error);

  void* multi_ = nullptr;  // CURLM*, owned
  std::map<RequestId, std::unique_ptr<Transfer>> active_;
  // Two vectors that trade places in Poll, so that an idle or steady Poll reuses their
  // capacity instead of allocating.
  std::vector<Finished> finished_;
  std::vector<Finished> batch_;  // being delivered by Poll, from batchNext_ on
  std::size_t batchNext_ = 0;
  HttpHeaders defaultHeaders_;
  RequestId nextId_ = 1;
  std::size_t maxResponseBytes_ = kDefaultMaxResponseBytes;
  bool offline_ = false;
  bool delivering_ = false;
};

// Polls until nothing is pending or maxSeconds passed; true if everything finished.
bool RunUntilDone(HttpClient& client, double maxSeconds);

}  // namespace engine
