/*
 * Drives the HTTP client through its polling contract: Send queues a request, and its callback
 * runs during a later Poll, with the result read back through captured variables. The first tests
 * need no server, since they use a closed loopback port, malformed URLs or offline mode. With
 * cpp-httplib linked in, a fixture runs a local server on its own thread to check headers, bodies,
 * error statuses, timeouts and cancelling. A last test uses a server with oversized answers to
 * check the size limits. Without the library, one skipped test stands in for both server groups.
 */
#include "Engine/Net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

// The server tests need cpp-httplib linked into the test binary; the build defines
// CUBERUN_HAVE_HTTPLIB when it does.
#ifdef CUBERUN_HAVE_HTTPLIB
#include <httplib.h>

#include "tests/Engine/Net/HugeAnswerServer.h"
#endif

namespace engine {
namespace {

HttpRequest Get(std::string url, double timeoutSeconds = 30) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeoutSeconds = timeoutSeconds;
  return request;
}

// Sends one request and polls until it answers.
HttpResponse Fetch(HttpClient& client, HttpRequest request) {
  // The callback fills this while the client is polled. If no answer came, the checks below fail
  // without stopping the function, and the caller gets a default response instead of reading an
  // empty optional.
  std::optional<HttpResponse> result;
  client.Send(std::move(request), [&](const HttpResponse& r) { result = r; });
  EXPECT_TRUE(RunUntilDone(client, 20));
  EXPECT_TRUE(result.has_value());
  return result.value_or(HttpResponse{});
}

// A loopback port on which nothing listens.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  // The port stays zero from the initialiser, so bind lets the system pick a free one. getsockname
  // then reads the choice back, and closing the socket leaves that port without a listener.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::string ClosedUrl() { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"; }

TEST(HttpClientTest, TransportFailuresReportStatusZeroAndAReason) {
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"refused", ClosedUrl()},
      {"bad url", "http//missing-colon"},
      {"other protocol", "file:///etc/passwd"},
  };
  // One client serves all the cases, so a failed request must also leave it able to take the next
  // one.
  HttpClient client;
  for (const auto& c : cases) {
    const HttpResponse r = Fetch(client, Get(c.url));
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
    EXPECT_EQ(r.body, "") << c.name;
  }
}

TEST(HttpClientTest, OfflineFailsNewRequestsOnTheNextPoll) {
  HttpClient client;
  client.SetOffline(true);
  std::vector<std::string> errors;
  client.Send(Get(ClosedUrl()), [&](const HttpResponse& r) {
    errors.push_back(r.error);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.ok);
    // A retry from the callback is answered on the following Poll, not in this one.
    client.Send(Get(ClosedUrl()),
                [&](const HttpResponse& again) { errors.push_back("retry " + again.error); });
  });
  // Send does not call back, even though the failure is already certain. The answer waits for
  // Poll, and until then the request counts as pending.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(client.Pending(), 1u);
  client.Poll();
  EXPECT_EQ(errors, std::vector<std::string>{"offline"});
  // The one pending request is now the retry sent from inside the callback. The text "offline"
  // also shows that the closed port was not what made the request fail.
  EXPECT_EQ(client.Pending(), 1u);
  client.Poll();
  EXPECT_EQ(errors, (std::vector<std::string>{"offline", "retry offline"}));
  EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClientTest, RequestsCancelledBeforeDeliveryNeverCallBack) {
  HttpClient client;
  client.SetOffline(true);
  int calls = 0;
  auto count = [&](const HttpResponse&) { ++calls; };
  // Captured by reference because the first callback is created before the second request has an
  // id. The Send below fills it in, and that must happen before Poll runs the callback.
  HttpClient::RequestId second = 0;
  // The first callback cancels a request delivered later in the same Poll.
  client.Send(Get(ClosedUrl()), [&](const HttpResponse&) { EXPECT_TRUE(client.Cancel(second)); });
  second = client.Send(Get(ClosedUrl()), count);
  const auto third = client.Send(Get(ClosedUrl()), count);
  const auto fourth = client.Send(Get(ClosedUrl()), count);
  EXPECT_TRUE(client.Cancel(third));
  EXPECT_FALSE(client.Cancel(third));
  // Four were sent and the third is cancelled, which leaves the first, second and fourth. During
  // Poll the first removes the second, so only the fourth reaches the counter.
  EXPECT_EQ(client.Pending(), 3u);
  client.Poll();
  EXPECT_EQ(calls, 1);  // only the fourth
  EXPECT_FALSE(client.Cancel(fourth));
  EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClientTest, ACallbackThatThrowsKeepsTheLaterDeliveriesInOrder) {
  HttpClient client;
  client.SetOffline(true);
  std::vector<int> order;
  client.Send(Get(ClosedUrl()), [&](const HttpResponse&) {
    order.push_back(1);
    // Sent during the delivery: must come after the two skipped by the throw.
    client.Send(Get(ClosedUrl()), [&](const HttpResponse&) { order.push_back(4); });
    throw std::runtime_error("handler failed");
  });
  client.Send(Get(ClosedUrl()), [&](const HttpResponse&) { order.push_back(2); });
  client.Send(Get(ClosedUrl()), [&](const HttpResponse&) { order.push_back(3); });
  EXPECT_THROW(client.Poll(), std::runtime_error);
  EXPECT_EQ(order, std::vector<int>{1});
  // Still pending are requests 2 and 3, which the throw kept from being delivered, and request 4,
  // sent by the callback before it threw. Request 1 counts as delivered and is not repeated.
  EXPECT_EQ(client.Pending(), 3u);
  client.Poll();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(client.Pending(), 0u);
}

#ifdef CUBERUN_HAVE_HTTPLIB

// Returns the value of the first header whose name matches exactly, including case, or nothing
// when there is none.
std::optional<std::string> Header(const HttpResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// Runs the server on a free loopback port for each test. The handlers read the fixture's members
// from server threads, so teardown has to stop the server and join its thread before those members
// go away.
class HttpClientServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string out;
      for (const char* name : {"X-Game", "X-Default", "X-Removed"}) {
        out += std::string(name) + "=" + req.get_header_value(name) + "\n";
      }
      res.set_header("X-Reply", "yes");
      res.set_content(out, "text/plain");
    });
    auto echoBody = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method + ":" + req.body, "application/octet-stream");
    };
    server_.Post("/body", echoBody);
    server_.Put("/body", echoBody);
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("server broke", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the answer back until teardown or a test sets release_, and for about 10 seconds at
      // most (2000 rounds of 5 ms), so a handler cannot block the server's shutdown for good.
      for (int i = 0; i < 2000 && !release_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      res.set_content("late", "text/plain");
    });
    // 4 MiB, well above the 200,000-byte body that the POST and PUT test sends.
    server_.set_payload_max_length(std::size_t{1} << 22);
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // listen_after_bind blocks until the server stops, hence the separate thread. The loop after
    // it keeps a test from sending, or teardown from stopping, before the server is running.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void TearDown() override {
    release_ = true;
    // Closing the client's kept-alive connections first lets the server stop at once.
    clientHolder_.reset();
    server_.stop();
    // The thread exists only if SetUp got past its port check. TearDown also runs after a failed
    // SetUp, and joining a thread that was never started would throw.
    if (thread_.joinable()) thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Hides the free function of the same name, so the call has to be qualified to reach it.
  HttpResponse Fetch(HttpRequest request) { return engine::Fetch(client_, std::move(request)); }

  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> release_{false};
  int port_ = 0;
  std::optional<HttpClient> clientHolder_;
  // Refers to the client inside clientHolder_, so it must be declared after it: members are
  // initialised in declaration order. Once TearDown resets the holder, this reference must not be
  // used.
  HttpClient& client_ = clientHolder_.emplace();
};

TEST_F(HttpClientServerTest, GetSendsDefaultAndRequestHeadersAndReadsTheAnswer) {
  client_.SetDefaultHeader("X-Default", "d");
  client_.SetDefaultHeader("X-Game", "from default");
  client_.SetDefaultHeader("X-Removed", "gone");
  // An empty value takes the default header away again. The echo handler prints an empty string
  // for a header it did not receive, hence "X-Removed=" below.
  client_.SetDefaultHeader("X-Removed", "");
  HttpRequest request = Get(Url("/echo"));
  request.headers = {{"x-game", "from request"}};  // header names ignore case
  const HttpResponse r = Fetch(request);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.body, "X-Game=from request\nX-Default=d\nX-Removed=\n");
  EXPECT_EQ(Header(r, "X-Reply"), "yes");
}

TEST_F(HttpClientServerTest, BodyIsSentWithPostAndPut) {
  const std::string big(200000, 'b');
  for (const char* method : {"POST", "PUT"}) {
    // The explicit length of 7 keeps the zero byte inside the string; without it the text would
    // end after "bin". A body cut at a zero byte would fail the comparison.
    for (const std::string& body : {std::string("{\"a\":1}"), std::string("bin\0ary", 7), big}) {
      HttpRequest request = Get(Url("/body"));
      request.method = method;
      request.headers = {{"Content-Type", "application/octet-stream"}};
      request.body = body;
      const HttpResponse r = Fetch(request);
      EXPECT_TRUE(r.ok) << method << " " << r.error;
      // Compared as a plain condition, so a mismatch prints the two sizes rather than 200,000
      // bytes of body.
      EXPECT_TRUE(r.body == std::string(method) + ":" + body)
          << method << ", " << body.size() << " bytes sent, " << r.body.size() << " received";
    }
  }
}

TEST_F(HttpClientServerTest, ErrorStatusIsNotOkButKeepsTheBody) {
  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  // The null body skips the text check for the 404, whose content no handler here sets.
  const Case cases[] = {{"/fail", 500, "server broke"}, {"/nowhere", 404, nullptr}};
  for (const auto& c : cases) {
    const HttpResponse r = Fetch(Get(Url(c.path)));
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.error, "HTTP " + std::to_string(c.status)) << c.path;
    if (c.body != nullptr) {
      EXPECT_EQ(r.body, c.body);
    }
  }
}

TEST_F(HttpClientServerTest, SlowAnswerFailsWithATimeout) {
  // The handler holds its answer far longer than 0.3 seconds, so no status arrives and it stays 0,
  // as with other transport failures.
  const HttpResponse r = Fetch(Get(Url("/slow"), 0.3));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpClientServerTest, CallbacksRunOnlyInsidePoll) {
  bool insidePoll = false;
  int calls = 0;
  client_.Send(Get(Url("/echo")), [&](const HttpResponse& r) {
    EXPECT_TRUE(insidePoll);
    EXPECT_TRUE(r.ok);
    ++calls;
  });
  // Gives the answer time to arrive without a Poll. The request must still be pending afterwards,
  // with its callback not yet run.
  client_.Wait(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client_.Pending(), 1u);
  for (int i = 0; i < 2000 && calls == 0; ++i) {
    // The flag is raised around Poll alone, so a callback run from Wait would fail the check
    // inside it.
    insidePoll = true;
    client_.Poll();
    insidePoll = false;
    client_.Wait(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientServerTest, CancelledTransfersNeverCallBack) {
  int calls = 0;
  auto count = [&](const HttpResponse&) { ++calls; };

  const auto inFlight = client_.Send(Get(Url("/slow")), count);
  for (int i = 0; i < 5; ++i) client_.Poll();
  EXPECT_TRUE(client_.Cancel(inFlight));
  EXPECT_FALSE(client_.Cancel(inFlight));
  EXPECT_EQ(client_.Pending(), 0u);

  client_.Send(Get(Url("/slow")), count);
  client_.Send(Get(Url("/echo")), count);
  client_.Poll();
  client_.CancelAll();
  EXPECT_EQ(client_.Pending(), 0u);
  // Lets the held handlers finish, so that a late answer to a cancelled request would have the
  // chance to show up in the counter during the polling that follows.
  release_ = true;
  EXPECT_TRUE(RunUntilDone(client_, 5));
  EXPECT_EQ(calls, 0);

  // The client still works afterwards.
  EXPECT_TRUE(Fetch(Get(Url("/echo"))).ok);
}

TEST_F(HttpClientServerTest, DestroyingTheClientDropsPendingRequests) {
  int calls = 0;
  {
    HttpClient client;
    client.Send(Get(Url("/slow")), [&](const HttpResponse&) { ++calls; });
    client.Poll();
  }
  EXPECT_EQ(calls, 0);
}

// 25 MiB, half of the huge body: far above what socket buffers may take in, yet clearly below a
// full download.
constexpr std::size_t HugeAnswerServerHalf() { return test_support::HugeAnswerServer::kHugeBytes / 2; }

// Answers past the limit must end the transfer at the limit (not after downloading or
// decoding everything) and fail, whether the size is announced, unknown or hidden by
// compression.
TEST(HttpClientLimitTest, AnswersPastTheLimitFailWithoutBeingTaken) {
  test_support::HugeAnswerServer server;
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::string path;
    std::size_t clientLimit;   // 0: the default
    std::size_t requestLimit;  // 0: the client's
    bool ok;
  };
  const Case cases[] = {
      {"50 MB with a length", "/huge", 0, 0, false},
      {"50 MB in chunks", "/chunked", 0, 0, false},
      {"gzip bomb", "/bomb", 0, 0, false},
      {"exactly the default limit", "/size/" + std::to_string(kMiB), 0, 0, true},
      {"one byte more", "/size/" + std::to_string(kMiB + 1), 0, 0, false},
      {"client limit lowered", "/size/5000", 4000, 0, false},
      {"request allows more", "/size/" + std::to_string(3 * kMiB), 0, 4 * kMiB, true},
      {"request allows less", "/size/5000", 0, 4000, false},
  };
  // The cases and the expected error text are built on 1 MiB, so a changed default stops the test
  // here. The limit is inclusive: 1,048,576 bytes pass and 1,048,577 fail.
  ASSERT_EQ(HttpClient::kDefaultMaxResponseBytes, kMiB);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClient client;
    if (c.clientLimit > 0) client.SetMaxResponseBytes(c.clientLimit);
    HttpRequest request = Get(server.Url(c.path));
    request.maxResponseBytes = c.requestLimit;
    // The request's own limit wins over the client's, and the client's over the default. It may
    // also raise the limit: 3 MiB passes under a request limit of 4 MiB.
    const std::size_t limit = c.requestLimit > 0   ? c.requestLimit
                              : c.clientLimit > 0 ? c.clientLimit
                                                  : kMiB;
    // The server's counter runs on across the cases, so each one measures only its own growth.
    // Only /huge and /chunked add to it.
    const std::size_t streamedBefore = server.streamed();
    const HttpResponse r = Fetch(client, request);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (c.ok) {
      EXPECT_EQ(r.status, 200);
      // Each case that succeeds uses a /size/ path. Dropping those six characters leaves the byte
      // count, so "/size/5000" would give 5000.
      EXPECT_EQ(r.body.size(), std::stoul(c.path.substr(6)));
    } else {
      // An answer that is too large counts as a failed transfer: the status is 0 even though the
      // server replied, and no partial body is handed over.
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.error, "response larger than " + std::to_string(limit) + " bytes");
      EXPECT_TRUE(r.body.empty());
    }
    // The transfer ends near the limit, not after the whole 50 MB (what the server could
    // still push into the socket buffers meanwhile is a few megabytes).
    EXPECT_LT(server.streamed() - streamedBefore, HugeAnswerServerHalf());
  }
}

#else

// Takes the fixture's suite name, so a build without the library reports these tests as skipped
// instead of silently lacking them.
TEST(HttpClientServerTest, NeedsCppHttplib) {
  GTEST_SKIP() << "cpp-httplib is not linked into engine_tests; server tests not built";
}

#endif

}  // namespace
}  // namespace engine
