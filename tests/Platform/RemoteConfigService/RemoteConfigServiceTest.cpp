// The remote-configuration stand-in against a loopback server: every operation answers
// from the frame loop, a fetch never holds a frame, fetched values stay invisible until
// activated, and a failed fetch changes nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/FileUtil.h"
#include "Platform/RemoteConfigService/RemoteConfigApp.h"
#include "Platform/RemoteConfigService/RemoteConfigService.h"
#include "tests/Support/RefusingPort.h"

namespace {

using platform::DependencyStatus;
using platform::LastFetchStatus;
using platform::RemoteConfigApp;
using platform::RemoteConfigService;
using platform::ValueSource;

// Answers GET /v1/remoteconfig/<id> with what the test set; can hold its answer until the
// test lets it go.
class LoopbackServer {
 public:
  // The port is bound before the thread starts, so Url() is right as soon as the constructor
  // returns. Waiting for is_running() keeps a test from sending a request, or the destructor from
  // calling stop(), before the server listens.
  LoopbackServer() {
    // This handler runs on the server's threads while the test thread changes the answer, so the
    // fields they share are guarded by mutex_.
    server_.Get(R"(/v1/remoteconfig/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the wait below, so a test can see that a request has arrived while its
      // answer is still held.
      ++requests_;
      std::unique_lock lock(mutex_);
      lastAppId_ = req.matches[1];
      // Waiting gives up the mutex, so Answer() and Release() can get in meanwhile, and the status
      // and body are read only afterwards. After ten seconds the answer goes out even if nobody
      // released it, so a failed test can't hang here.
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return !hold_; });
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A handler still held would keep the server thread busy, so it is let go before the stop and
  // the join. The join comes before the members the handler uses are destroyed.
  ~LoopbackServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    // Notified after the lock is gone, so the woken handler can take the mutex at once.
    released_.notify_all();
  }
  int requests() const { return requests_; }
  std::string lastAppId() {
    std::lock_guard lock(mutex_);
    return lastAppId_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  // Atomic because requests() reads it from the test thread without taking the mutex.
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool hold_ = false;
  int status_ = 200;
  std::string body_ = R"({"entries":{}})";
  std::string lastAppId_;
};

class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoteConfigApp::Settings().serverUrl = server_.Url(); }

  RemoteConfigService& service() { return RemoteConfigService::DefaultInstance(); }

  // Frames, with the network given a moment in between, until `done` or `frames` passed.
  bool StepUntil(const std::function<bool()>& done, int frames = 600) {
    // The condition is asked before each frame, so one that already holds costs no step, and once
    // more after the loop, so the last frame counts too.
    for (int i = 0; i < frames && !done(); ++i) {
      driver_.engine().http().Wait(std::chrono::milliseconds(2));
      driver_.Step();
    }
    return done();
  }
  void PassDependencyCheck() {
    bool answered = false;
    RemoteConfigApp::CheckAndFixDependenciesAsync([&](DependencyStatus) { answered = true; });
    // A fatal assertion in a helper ends only the helper; the test that called it goes on with the
    // failure recorded.
    ASSERT_TRUE(StepUntil([&] { return answered; }));
  }
  // Fetches with a zero cache lifetime and waits for the completion.
  void Fetch(std::chrono::seconds lifetime = std::chrono::seconds::zero()) {
    bool done = false;
    // The completion tells only that the fetch has ended, and it comes after a failure as well.
    // Callers read Info() for the outcome.
    service().FetchAsync(lifetime, [&] { done = true; });
    ASSERT_TRUE(StepUntil([&] { return done; }));
  }
  // Returns what the service reported: true if newly fetched values went live, false if there was
  // nothing to activate.
  bool Activate() {
    bool activated = false, done = false;
    service().ActivateAsync([&](bool a) {
      activated = a;
      done = true;
    });
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(StepUntil([&] { return done; }));
    return activated;
  }

  // Declared before the driver and so destroyed after it: the engine is gone before the server
  // stops.
  LoopbackServer server_;
  engine::HeadlessDriver driver_;
};

// No dependency check has been passed beforehand, yet all four completions must arrive. The
// counter doesn't ask how the fetch ended, only that none of them ran inside its own call.
TEST_F(RemoteConfigServiceTest, EveryOperationAnswersFromALaterFrameStepNotInsideTheCall) {
  int calls = 0;
  RemoteConfigApp::CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
  service().SetDefaultsAsync({{"k", "1"}}, [&] { ++calls; });
  service().FetchAsync(std::chrono::seconds::zero(), [&] { ++calls; });
  service().ActivateAsync([&](bool) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(StepUntil([&] { return calls == 4; }));
}

TEST_F(RemoteConfigServiceTest, FetchedValuesAreInvisibleUntilActivated) {
  PassDependencyCheck();
  bool defaultsSet = false;
  // With the answer below, the keys cover each origin: Shared has a default and a remote value
  // that disagree, OnlyDefault and OnlyRemote have one each, and Missing has neither.
  service().SetDefaultsAsync({{"Shared", "false"}, {"OnlyDefault", "yes"}}, [&] { defaultsSet = true; });
  ASSERT_TRUE(StepUntil([&] { return defaultsSet; }));
  server_.Answer(200, R"({"entries":{"Shared":"true","OnlyRemote":"1"}})");

  Fetch();
  EXPECT_EQ(service().Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_NE(service().Info().fetchTime, 0);
  // The id is the last part of the request path, as the server's route captured it.
  EXPECT_EQ(server_.lastAppId(), driver_.engine().application().identifier());
  EXPECT_FALSE(service().GetValue("Shared").BooleanValue()) << "fetched, not yet active";
  EXPECT_FALSE(service().GetValue("OnlyRemote").BooleanValue());

  EXPECT_TRUE(Activate());
  EXPECT_TRUE(service().GetValue("Shared").BooleanValue());
  EXPECT_EQ(service().GetValue("Shared").source(), ValueSource::RemoteValue);
  EXPECT_TRUE(service().GetValue("OnlyRemote").BooleanValue());
  EXPECT_EQ(service().GetValue("OnlyDefault").source(), ValueSource::DefaultValue);
  EXPECT_EQ(service().GetValue("Missing").source(), ValueSource::StaticValue);
  // The first activation used up the fetched values, so a second one without a new fetch reports
  // false.
  EXPECT_FALSE(Activate()) << "nothing new to activate";
}

TEST_F(RemoteConfigServiceTest, AFailedFetchActivatesNothingAndKeepsTheActiveValues) {
  PassDependencyCheck();
  server_.Answer(200, R"({"entries":{"Flag":"true"}})");
  Fetch();
  ASSERT_TRUE(Activate());
  // Kept to show that later failures leave the time of the last good fetch alone.
  const std::time_t goodFetch = service().Info().fetchTime;

  test_support::RefusingPort refusing;
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"server error", [&] { server_.Answer(500, R"({"entries":{"Flag":"false"}})"); }},
      {"bad answer", [&] { server_.Answer(200, R"({"error":"maintenance"})"); }},
      {"refused connection", [&] { RemoteConfigApp::Settings().serverUrl = refusing.Url(); }},
      {"no address", [&] { RemoteConfigApp::Settings().serverUrl.clear(); }},
      {"offline device", [&] {
         driver_.engine().application().SetInternetReachability(engine::NetworkReachability::NotReachable);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts again from a working server, address and network, so the fault of the row
    // before can't be what makes this one fail. The answer says false while the active value is
    // true, so a fetch that slipped through would show in Flag.
    server_.Answer(200, R"({"entries":{"Flag":"false"}})");
    RemoteConfigApp::Settings().serverUrl = server_.Url();
    driver_.engine().application().SetInternetReachability(engine::NetworkReachability::ReachableViaCarrier);
    c.arrange();

    Fetch();
    EXPECT_EQ(service().Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_FALSE(service().Info().lastFailure.empty());
    EXPECT_EQ(service().Info().fetchTime, goodFetch) << "the last successful fetch stands";
    EXPECT_FALSE(Activate());
    EXPECT_TRUE(service().GetValue("Flag").BooleanValue()) << "the active values stay";
  }
  EXPECT_TRUE(driver_.log().Contains("[RemoteConfigService] Fetch failed: "));
}

TEST_F(RemoteConfigServiceTest, ABadAnswerIsQuotedInTheLogAsOneShortLine) {
  PassDependencyCheck();
  std::string page;
  // Each line has 19 bytes, so the page comes to 38000 bytes over 2000 lines, far more than the
  // log may quote.
  for (int i = 0; i < 2000; ++i) page += "<p>maintenance</p>\n";
  server_.Answer(200, page);
  Fetch();
  std::string warning;
  for (const auto& text : driver_.log().Texts()) {
    if (text.starts_with("[RemoteConfigService] Fetch failed: ")) warning = text;
  }
  // An empty warning would pass this check and the next. The byte count looked for after them
  // proves that a message was found, and that it gives the full size although the quote is
  // shortened.
  EXPECT_LT(warning.size(), 400u);
  EXPECT_EQ(warning.find('\n'), std::string::npos);
  EXPECT_NE(warning.find("(" + std::to_string(page.size()) + " bytes)"), std::string::npos) << warning;
}

TEST_F(RemoteConfigServiceTest, AFetchBeforeTheDependencyCheckFailsWithoutAsking) {
  Fetch();
  EXPECT_EQ(service().Info().lastFetchStatus, LastFetchStatus::Failure);
  // The request count shows that the fetch was turned down before anything was sent, not refused
  // by the server.
  EXPECT_EQ(server_.requests(), 0);

  // The second half runs the check, but with an unavailable result: having asked isn't enough, the
  // answer must be Available before a fetch goes out.
  RemoteConfigApp::Settings().dependencyStatus = DependencyStatus::UnavailableMissing;
  // Starts at the opposite value, so a callback that never set it would be noticed.
  DependencyStatus answered = DependencyStatus::Available;
  bool done = false;
  RemoteConfigApp::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
    answered = s;
    done = true;
  });
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_EQ(answered, DependencyStatus::UnavailableMissing);
  EXPECT_FALSE(RemoteConfigApp::DefaultInstance()->dependenciesAvailable());
  Fetch();
  EXPECT_EQ(server_.requests(), 0);
}

TEST_F(RemoteConfigServiceTest, AnAnswerHeldByTheServerHoldsNoFrame) {
  PassDependencyCheck();
  server_.Answer(200, R"({"entries":{"Flag":"true"}})");
  server_.Hold();
  int done = 0;
  service().FetchAsync(std::chrono::seconds::zero(), [&] { ++done; });
  service().FetchAsync(std::chrono::seconds::zero(), [&] { ++done; });  // joins the first
  // Frames go on while the server sits on its answer.
  ASSERT_TRUE(StepUntil([&] { return server_.requests() == 1; }));
  // The server has the request by now and is holding its answer, so these 30 frames run while the
  // fetch is open. Neither completion may come and the status must stay Pending.
  driver_.Step(30);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(service().Info().lastFetchStatus, LastFetchStatus::Pending);

  server_.Release();
  // Both callers get their own completion from the one shared answer.
  ASSERT_TRUE(StepUntil([&] { return done == 2; }));
  EXPECT_EQ(server_.requests(), 1) << "one request for both";
  EXPECT_EQ(service().Info().lastFetchStatus, LastFetchStatus::Success);
}

TEST_F(RemoteConfigServiceTest, ACacheLifetimeSparesTheServerWhileTheLastFetchIsYoung) {
  PassDependencyCheck();
  Fetch();
  ASSERT_EQ(server_.requests(), 1);
  // The last fetch is far younger than twelve hours, so this one completes without a request and
  // the status stays Success. The count goes from 1 to 1 here and to 2 with the zero lifetime
  // below.
  Fetch(std::chrono::hours(12));
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(service().Info().lastFetchStatus, LastFetchStatus::Success);
  Fetch();
  EXPECT_EQ(server_.requests(), 2) << "a zero lifetime always asks";
}

TEST_F(RemoteConfigServiceTest, EveryRequestIsRecordedInTheOutbox) {
  PassDependencyCheck();
  Fetch();
  Fetch();
  const auto outbox = engine::FileUtil::ReadText(driver_.dataFolder() / RemoteConfigApp::Settings().outboxFile);
  ASSERT_TRUE(outbox.has_value());
  const std::string url = server_.Url() + "/v1/remoteconfig/" + driver_.engine().application().identifier();
  std::size_t lines = 0;
  // Counts how often the full address occurs. Searching on from at + 1 steps past the match just
  // found, which would otherwise be found forever.
  for (std::size_t at = outbox->find(url); at != std::string::npos; at = outbox->find(url, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << *outbox;
}

}  // namespace
