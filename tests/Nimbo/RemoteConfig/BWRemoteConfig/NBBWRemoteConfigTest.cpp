// The remote-configuration provider end to end: sessions of a headless engine on one data
// folder fetch over real HTTP from the local publisher API server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ApiServerHandle.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Device/Application.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Storage/FileUtil.h"
#include "Engine/Storage/SettingsStore.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigSettings.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "Nimbo/NimboTestSupport.h"

namespace {

using nlohmann::ordered_json;
using Nimbo::NBBWRemoteConfig;
using Nimbo::NBRemoteConfig;

// The identifier serves three purposes that must agree: the application id each session sets, the
// name of the fixture file the server answers from, and the last part of the request URL.
constexpr const char* kAppId = "com.cuberun.rctest";
constexpr const char* kSecret = "RcTestSecret0123";
constexpr const char* kApiKey = "rc-test-api-key";

// An ordered_json keeps members in the order written here, and the log test compares whole dumped
// entries, so reordering these members changes the text it works with.
ordered_json Config(const std::string& name, ordered_json params) {
  return {{"id", "cfg-" + name}, {"name", name}, {"type", "CONFIG"}, {"params", std::move(params)}};
}

// The defaults describe a running test without a maturation time of its own. Such a test lasts
// seven days, as the maturation cases below show: joined 6 days ago it is kept, 8 days ago it is
// dropped.
ordered_json AbTest(const std::string& name, ordered_json params, const std::string& status = "RUNNING",
                    const std::string& maturation = "") {
  return {{"id", "ab-" + name}, {"name", name},     {"type", "ABTEST"},
          {"cohort", "B"},      {"status", status}, {"maturationTime", maturation},
          {"params", std::move(params)}};
}

// A loopback port nobody listens on: bound once to learn a free number, then released.
int RefusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroing the address leaves the port at 0, which asks bind to pick a free one; getsockname then
  // reads the chosen number back into the same structure.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::string DaysAgo(int days) {
  // The cast comes before the multiplication so that the product is computed in time_t rather than
  // int. These are days of 86400 seconds, so the local hour can shift across a clock change; the
  // cases using this stay about a day away from the limit they test.
  return Nimbo::NBCore::FormatInvariantDate(std::time(nullptr) - static_cast<std::time_t>(days) * 86400);
}

// One process lifetime of the game: a new engine on the data folder with the module tree.
class Session {
 public:
  // The values dictionary and the provider's process state are static and outlive an engine, so
  // they are cleared here to imitate a fresh process. What carries over from one session to the
  // next is then what lies in the data folder. The defaults are registered before the provider is
  // added, because a remote value is merged only under a registered name.
  explicit Session(const std::filesystem::path& folder, bool offline = false) : driver_(folder) {
    driver_.engine().application().SetIdentifier(kAppId);
    driver_.engine().http().SetOffline(offline);
    Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
    NBBWRemoteConfig::ResetProcessState();
    NBRemoteConfig::AddDefaultValue("coins", 10);
    NBRemoteConfig::AddDefaultValue("speed", 1.5);
    NBRemoteConfig::AddDefaultValue("title", std::string("base"));
    NBRemoteConfig::AddDefaultValue("hard", false);
    auto* go = engine::GameObject::Create("Nimbo");
    go->AddComponent<Nimbo::NBCore>();
    go->AddComponent<Nimbo::NBRemoteConfigManager>();
    provider_ = go->AddComponent<NBBWRemoteConfig>();
  }
  // The destructor body runs before the members are destroyed, so the engine quits while the
  // driver is still whole.
  ~Session() { driver_.engine().Quit(); }

  // Runs frames until the provider reported its result; true if it succeeded.
  bool Run() {
    // COMPLETED is reached after a failed fetch as well, so it only ends the waiting;
    // IsInitialized then tells success from failure. An offline session, for example, completes
    // and returns false.
    const bool done = nimbo_test::StepUntil(driver_, [this] {
      return provider_->InitializationStatus() == Nimbo::InitializationStatus::COMPLETED;
    });
    EXPECT_TRUE(done) << "the provider never completed";
    return provider_->IsInitialized();
  }

  engine::HeadlessDriver& driver() { return driver_; }
  NBBWRemoteConfig& provider() { return *provider_; }
  bool Logged(std::string_view text) const { return driver_.log().Contains(text); }

 private:
  // Mutable because Logged is const but has to go through the driver to reach its log.
  mutable engine::HeadlessDriver driver_;
  NBBWRemoteConfig* provider_ = nullptr;
};

// Runs a real server on a temporary fixtures folder and gives sessions a separate data folder. A
// test writes the answer with Serve, runs one or more sessions, then looks at the static remote
// values, the log and the cache file. Tests with several cases empty the data folder before each
// one, which makes the device new again.
class BWRemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures_ = resources_.root() / "fixtures";
    data_ = resources_.root() / "data";
    std::filesystem::create_directories(fixtures_);
    std::filesystem::create_directories(data_);
    // The server has to run before UseApiUrl is called, since the address written to the settings
    // is asked from it.
    StartServer(kApiKey);
    resources_.Write("Nimbo/NBRemoteConfigSettings", "{}");
    resources_.Write("Nimbo/NBBWRemoteConfigSettings", "{}");
    UseApiUrl(server_->Url());
    nimbo_test::ResetNimbo(resources_.root());
    Nimbo::NBBWRemoteConfigSettings::Unload();
    Nimbo::NBAPIHelpers::SetSecret(kSecret);
  }

  // The API server answering from fixtures_, expecting requests signed for this key.
  void StartServer(const std::string& apiKey) {
    nimbo_test::ApiServerOptions options;
    options.fixtures = fixtures_;
    options.apiKey = apiKey;
    options.secret = kSecret;
    // The new server is constructed before the assignment destroys the previous one. A caller that
    // replaces the server must write the new address to the settings afterwards.
    server_ = std::make_unique<nimbo_test::ApiServerHandle>(options);
  }

  // The server address as the build's settings asset gives it.
  void UseApiUrl(const std::string& url) {
    // The text is joined without JSON escaping, so the address must not contain quotes or
    // backslashes. Unloading the settings afterwards makes the next access read the new file
    // instead of the loaded object.
    resources_.Write("Nimbo/NBMainSettings", std::string(R"({"ApiKey":")") + kApiKey +
                                                 R"(","LogLevel":1,"ApiUrl":")" + url + R"("})");
    Nimbo::NBMainSettings::Unload();
  }

  // The secret is set through a static call and would otherwise carry over into tests that run
  // later in the same process.
  void TearDown() override { Nimbo::NBAPIHelpers::ReloadSecret(); }

  void Serve(const ordered_json& entries) { ServeText(entries.dump()); }
  // Takes raw text so that a test can serve something that is not JSON. The temporary stream is
  // closed at the end of the statement, so the whole file is on disk before a request can ask for
  // it.
  void ServeText(const std::string& text) {
    std::ofstream(fixtures_ / (std::string(kAppId) + ".json"), std::ios::binary) << text;
  }

  std::unique_ptr<Session> NewSession(bool offline = false) {
    return std::make_unique<Session>(data_, offline);
  }
  // One whole session; answers whether the fetch succeeded.
  bool RunSession() { return NewSession()->Run(); }

  std::filesystem::path CachePath() const { return data_ / "remoteConfig.json"; }
  // A missing or unreadable file gives an empty text, on which CacheJson throws a parse error and
  // so fails the test.
  std::string CacheText() const { return engine::FileUtil::ReadText(CachePath()).value_or(""); }
  ordered_json CacheJson() const { return ordered_json::parse(CacheText()); }
  void WriteCache(const ordered_json& cache) {
    std::ofstream(CachePath(), std::ios::binary) << cache.dump();
  }
  // The test must already be in the cache: indexing an absent name would create an entry holding
  // nothing but the start time.
  void SetStartTs(const std::string& test, const std::string& when) {
    ordered_json cache = CacheJson();
    cache[test]["startTs"] = when;
    WriteCache(cache);
  }
  // The next session counts as the device's second or later one.
  void MakeReturningUser() {
    // A short-lived engine stores a session number of 1 in the same data folder and is gone when
    // the function returns. Call this after emptying the folder and before creating the session
    // under test.
    engine::HeadlessDriver seed(data_);
    seed.engine().settings().SetInt("CurrentSessionNumber", 1);
    seed.engine().settings().Save();
  }

  static Nimbo::NBRemoteValue Value(const char* key) {
    // The fallback text equals none of the expected values, so a missing key shows up as a failed
    // comparison. The number's type matters too: the registered default is the int 10, while
    // fetched numbers arrive as doubles such as 9.0.
    return NBRemoteConfig::GetValueByKey(key).value_or(Nimbo::NBRemoteValue(std::string("<none>")));
  }

  // Members are destroyed in reverse order, so the server goes away before the temporary folder it
  // reads from.
  nimbo_test::TempResources resources_;
  std::filesystem::path fixtures_, data_;
  std::unique_ptr<nimbo_test::ApiServerHandle> server_;
};

// Both entries set coins, so the result shows who won: 5 from the config or 9 from the test. The
// title comes from the config alone and hard from the test alone, which shows that the two sets
// are merged and not swapped for each other.
const ordered_json kOffer = ordered_json::array({
    Config("c1", {{"coins", 5}, {"title", "cfg"}}),
    AbTest("t1", {{"coins", 9}, {"hard", true}}),
});

TEST_F(BWRemoteConfigTest, FirstSessionJoinsTheOfferedTestWhoseValuesWin) {
  Serve(kOffer);
  auto session = NewSession();
  ASSERT_TRUE(session->Run());

  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(9.0));
  EXPECT_EQ(Value("title"), Nimbo::NBRemoteValue(std::string("cfg")));
  EXPECT_EQ(Value("hard"), Nimbo::NBRemoteValue(true));
  ASSERT_TRUE(NBRemoteConfig::CurrentABTest().has_value());
  EXPECT_EQ(NBRemoteConfig::CurrentABTest()->Name, "t1");
  EXPECT_EQ(NBRemoteConfig::CurrentABTest()->Id, "ab-t1");
  EXPECT_TRUE(session->Logged("Attribution changed with new A/B Test : t1"));
  EXPECT_TRUE(session->Logged("Fetch OK"));

  // The join time is the local time as invariant text, read back within a minute of now.
  const ordered_json cache = CacheJson();
  ASSERT_TRUE(cache.contains("t1"));
  ASSERT_TRUE(cache.contains("c1"));
  EXPECT_FALSE(cache.contains("")) << "the fresh file's placeholder member is dropped";
  // Parsing the text back, rather than comparing it, checks the format and the moment together;
  // the minute of tolerance covers the time the session takes.
  std::time_t joined = 0;
  ASSERT_TRUE(Nimbo::NBCore::ParseInvariantDate(cache["t1"]["startTs"], joined));
  EXPECT_LT(std::abs(std::difftime(std::time(nullptr), joined)), 60.0);

  // The request line shows the signed GET but never the authorization value.
  const std::string url = server_->Url("/v1/abtests/") + kAppId;
  EXPECT_TRUE(session->Logged("Request sent : curl " + url + " -H \"Content-Type: application/json\""));
  EXPECT_FALSE(session->Logged("Authorization"));
  EXPECT_FALSE(session->Logged(Nimbo::NBAPIHelpers::CreateToken(url)));
  // The server's lines arrive separately from its response, so the test waits for the first one
  // instead of reading the list at once.
  const auto lines = server_->WaitForLines(1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GET /v1/abtests/" + std::string(kAppId) + " -> 200"),
            lines.end());
}

// The provider's own lines, whole: prefix, colour (white: the test asset sets none) and text,
// in the order the fetch writes them.
TEST_F(BWRemoteConfigTest, LogsTheRequestTheEntriesTheMergedValuesAndTheResult) {
  const auto line = [](const std::string& text) {
    return "<color=#FFFFFF>[NB BW RemoteConfig] " + text + "</color>";
  };
  const std::string apiKeyError =
      "<color=#FF0000>[NB BW RemoteConfig] Brightwell's API Key is missing in NBMainSettings.</color>";
  // The second round, with an empty key, covers the error line and shows that the fetch still
  // succeeds without a key.
  for (const std::string& apiKey : {std::string(kApiKey), std::string()}) {
    SCOPED_TRACE("API key \"" + apiKey + "\"");
    // Emptying the folder makes each round a first session, so the test is joined again and the
    // same lines are expected.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    // Without a key the client signs with the secret's digest; the server must expect that.
    StartServer(apiKey);
    // Written by hand because UseApiUrl puts in the fixed key, while this loop needs its own. The
    // address is new as well, since the server has just been replaced.
    resources_.Write("Nimbo/NBMainSettings", R"({"LogLevel":1,"ApiKey":")" + apiKey +
                                                 R"(","ApiUrl":")" + server_->Url() + R"("})");
    Nimbo::NBMainSettings::Unload();
    Serve(kOffer);
    auto session = NewSession();
    ASSERT_TRUE(session->Run());

    const auto texts = session->driver().log().Texts();
    // Gives the position of the first equal line, or the number of lines if there is none. The
    // last check of the loop relies on this to show that the error line is absent.
    const auto at = [&texts](const std::string& text) {
      return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    const std::string url = server_->Url("/v1/abtests/") + kAppId;
    const std::string deviceId = session->driver().engine().application().deviceUniqueIdentifier();

    // The cache is applied once, before the request goes out.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), line("No current A/B Test running.")), 1);
    const std::string requestStart = "<color=#FFFFFF>[NB BW RemoteConfig] Request sent : curl " + url + " -H \"";
    const auto request = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.rfind(requestStart, 0) == 0;
    });
    ASSERT_NE(request, texts.end());
    EXPECT_NE(request->find("-H \"x-device-id: " + deviceId + "\" "), std::string::npos) << *request;
    EXPECT_NE(request->find("-H \"Content-Type: application/json\" "), std::string::npos) << *request;
    EXPECT_LT(at(line("No current A/B Test running.")), request - texts.begin());

    // Each response entry as received, the cohort, the merged values in merge order, the
    // result, then the configs and the test's members, and the completion.
    struct Expected {
      std::string text;
      // Set for the completion line, whose end is the elapsed time and differs from run to run.
      bool prefixOnly = false;
    };
    const std::vector<Expected> ordered = {
        {line(kOffer[0].dump())},
        {line(kOffer[1].dump())},
        {line("Attribution changed with new A/B Test : t1")},
        {line("coins = 5")},
        {line("title = cfg")},
        {line("coins = 9")},
        {line("hard = True")},
        {line("Fetch OK")},
        {line(kOffer[0].dump())},
        {line("[id, ab-t1]")},
        {line("[cohort, B]")},
        {line("[maturationTime, ]")},
        {line(R"([params, {"coins":9,"hard":true}])")},
        {"<color=#FFFFFF>[NB BW RemoteConfig] ...initialization succeeded after ", true},
    };
    // Each search starts just after the previous match, so the order is checked while other lines
    // may lie in between. This also makes the config's dump, listed twice, match two separate
    // lines: once as received and once in the closing summary.
    auto from = texts.begin();
    for (const Expected& e : ordered) {
      SCOPED_TRACE(e.text);
      const auto it = std::find_if(from, texts.end(), [&](const std::string& t) {
        return e.prefixOnly ? t.rfind(e.text, 0) == 0 : t == e.text;
      });
      ASSERT_NE(it, texts.end());
      from = it + 1;
    }
    // With no key the error must directly follow the result line; with a key it must not occur at
    // all.
    if (apiKey.empty()) {
      EXPECT_EQ(at(apiKeyError), at(line("Fetch OK")) + 1);
    } else {
      EXPECT_EQ(at(apiKeyError), static_cast<std::ptrdiff_t>(texts.size()));
    }
  }
}

TEST_F(BWRemoteConfigTest, OnlyRegisteredNamesMergeAndNumbersBecomeDoubles) {
  // Three shapes of entry are served: a config with a params object, a config with a single
  // param_name and param_value pair, and an entry of a type that is not used. The last one also
  // sets title, so reading "one" afterwards proves that its "no" was not applied.
  Serve(ordered_json::array({Config("c1", {{"coins", 3}, {"unknown", 1}, {"speed", 2.25}}),
                             {{"name", "single"}, {"type", "CONFIG"}, {"param_name", "title"},
                              {"param_value", "one"}},
                             {{"name", "other"}, {"type", "LEGACY"}, {"params", {{"title", "no"}}}}}));
  ASSERT_TRUE(RunSession());

  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(3.0));
  EXPECT_EQ(NBRemoteConfig::GetIntValue("coins"), 3);
  // Although the number is held as the double 3.0, it reads as "3" when asked for as text, without
  // a decimal part.
  EXPECT_EQ(NBRemoteConfig::GetStringValue("coins"), "3");
  EXPECT_EQ(NBRemoteConfig::GetDoubleValue("speed"), 2.25);
  EXPECT_EQ(Value("title"), Nimbo::NBRemoteValue(std::string("one")));
  EXPECT_FALSE(NBRemoteConfig::GetValueByKey("unknown").has_value());
  EXPECT_FALSE(CacheJson().contains("other")) << "entries of another type are not kept";
}

TEST_F(BWRemoteConfigTest, AmongConfigsTheOneStoredFirstWinsAndDroppedConfigsDisappear) {
  // Only coins is contested: c1 gives 5 and c2 gives 6, and 5 stays. The second config is still
  // merged for what the first leaves open, here speed.
  Serve(ordered_json::array({Config("c1", {{"coins", 5}}), Config("c2", {{"coins", 6}, {"speed", 2.5}})}));
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(5.0));
  EXPECT_EQ(Value("speed"), Nimbo::NBRemoteValue(2.5));

  // This session starts from a cache that still holds c2, which is why the return of the default
  // speed is checked only after one more session.
  Serve(ordered_json::array({Config("c1", {{"coins", 5}})}));
  ASSERT_TRUE(RunSession());
  EXPECT_TRUE(CacheJson().contains("c1"));
  EXPECT_FALSE(CacheJson().contains("c2"));

  // The next start no longer applies the dropped config: the default is back.
  ASSERT_TRUE(RunSession());
  EXPECT_EQ(Value("speed"), Nimbo::NBRemoteValue(1.5));
}

TEST_F(BWRemoteConfigTest, ReturningUserKeepsTheTestUntilItMatures) {
  struct Case {
    const char* maturationTime;
    int joinedDaysAgo;
    bool kept;
  };
  // An empty maturation time means seven days, so 6 days is kept and 8 is dropped. With "2" the
  // limit lies between 1 and 3 days, and "30" keeps a test of 8 days that the default would have
  // ended.
  const Case cases[] = {
      {"", 6, true}, {"", 8, false}, {"2", 1, true}, {"2", 3, false}, {"30", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("maturationTime \"") + c.maturationTime + "\", joined " +
                 std::to_string(c.joinedDaysAgo) + " days ago");
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    Serve(ordered_json::array({Config("c1", {{"coins", 5}}),
                               AbTest("t1", {{"coins", 9}}, "RUNNING", c.maturationTime)}));
    ASSERT_TRUE(RunSession());
    // The first session really joined the test just now; rewriting its start time in the cache is
    // what makes it look older.
    SetStartTs("t1", DaysAgo(c.joinedDaysAgo));

    // The server now offers another test: a returning user never joins it.
    Serve(ordered_json::array({Config("c1", {{"coins", 5}}), AbTest("t2", {{"coins", 7}})}));
    auto session = NewSession();
    ASSERT_TRUE(session->Run());
    EXPECT_EQ(CacheJson().contains("t1"), c.kept);
    EXPECT_FALSE(CacheJson().contains("t2"));
    // A matured test loses its value within the same session: the cache put 9 in force at the
    // start, and the answer's config brings it back to 5.
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(c.kept ? 9.0 : 5.0));
    // The test is still reported after it has been dropped, since it was current when the session
    // started from the cache.
    ASSERT_TRUE(NBRemoteConfig::CurrentABTest().has_value());
    EXPECT_EQ(NBRemoteConfig::CurrentABTest()->Name, "t1");
  }
}

TEST_F(BWRemoteConfigTest, OnlyACancelOfTheSameTestRemovesIt) {
  struct Case {
    const char* responseTest;
    const char* status;
    bool removed;
  };
  // Both the name and the status have to match. A cancel of t2 leaves t1 alone, and so does a
  // paused t1. The value 1 offered by the answer's test must not appear in any of the three cases.
  const Case cases[] = {{"t1", "CANCELED", true}, {"t2", "CANCELED", false}, {"t1", "PAUSED", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.responseTest) + " " + c.status);
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    Serve(kOffer);
    ASSERT_TRUE(RunSession());

    Serve(ordered_json::array({Config("c1", {{"coins", 5}}), AbTest(c.responseTest, {{"coins", 1}}, c.status)}));
    {
      auto session = NewSession();
      ASSERT_TRUE(session->Run());
      EXPECT_EQ(CacheJson().contains("t1"), !c.removed);
      // A removed test's values are no longer merged: the config's value is back.
      EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(c.removed ? 5.0 : 9.0));
      // Still reported for the rest of this session, whatever happened to it.
      ASSERT_TRUE(NBRemoteConfig::CurrentABTest().has_value());
      EXPECT_EQ(NBRemoteConfig::CurrentABTest()->Name, "t1");
    }
    auto next = NewSession();
    ASSERT_TRUE(next->Run());
    // The next start reads the changed cache, so a removed test is now gone from the report too,
    // while a kept one is still current.
    EXPECT_EQ(NBRemoteConfig::CurrentABTest().has_value(), !c.removed);
    EXPECT_EQ(next->Logged("No current A/B Test running."), c.removed);
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(c.removed ? 5.0 : 9.0));
  }
}

TEST_F(BWRemoteConfigTest, OfflineStartAppliesTheCacheAndCompletesAsFailed) {
  Serve(kOffer);
  ASSERT_TRUE(RunSession());
  const std::string cached = CacheText();

  auto offline = NewSession(/*offline=*/true);
  // A single frame comes before the completion is awaited, which separates the values taken from
  // the cache from anything the fetch does later.
  offline->driver().Step();
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(9.0)) << "cached values apply from the first frame";
  EXPECT_FALSE(offline->Run());
  EXPECT_TRUE(offline->Logged("Fetch KO"));
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(9.0));
  EXPECT_EQ(NBRemoteConfig::CurrentABTest()->Name, "t1");
  EXPECT_EQ(CacheText(), cached);
  // The offline engine has to quit before another session uses the folder.
  offline.reset();

  ASSERT_TRUE(RunSession()) << "a later session still works";
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(9.0));
}

// Every way a fetch can fail leaves the cache file as it was and its values in force.
TEST_F(BWRemoteConfigTest, FailedFetchesKeepTheCache) {
  struct Case {
    const char* name;
    std::optional<std::string> body;  // none: no fixture, the server answers 404
    // Only the client's secret varies. The server keeps the one from SetUp, so a different value
    // here makes the signature wrong.
    const char* clientSecret = kSecret;
    bool serverDown = false;
  };
  // The bodies cover no answer at all, text that is not JSON, and valid JSON of the wrong shape.
  // The deeply nested list is well-formed too, so it has to end as an ordinary failed fetch
  // without bringing the process down.
  const Case cases[] = {
      {"server refusing", std::string("[]"), kSecret, true},
      {"HTTP 404", std::nullopt},
      {"bad signature (401)", std::string("[]"), "WrongSecret01234"},
      {"body not JSON", std::string("<html>oops</html>")},
      {"truncated JSON", std::string(R"([{"name":"c1","type":"CONFIG","params":{"coins":)")},
      {"JSON number", std::string("42")},
      {"JSON string", std::string("\"entries\"")},
      {"object without entries", std::string(R"({"error":"maintenance"})")},
      {"object of a non-entry object", std::string(R"({"error":{"code":503}})")},
      {"list of numbers", std::string("[1,2]")},
      {"nested 50000 deep", std::string(50000, '[') + std::string(50000, ']')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    // The cached 25 differs from the default 10, so reading 25 later proves that the cache is what
    // applies.
    WriteCache({{"c1", Config("c1", {{"coins", 25}})}});
    const std::string cached = CacheText();
    // Removes the body of the previous case; otherwise the 404 case would be answered with an old
    // fixture.
    std::filesystem::remove(fixtures_ / (std::string(kAppId) + ".json"));
    if (c.body) ServeText(*c.body);
    Nimbo::NBAPIHelpers::SetSecret(c.clientSecret);

    // Written for each case, because the case with the server down leaves an address in the
    // settings where nothing answers.
    UseApiUrl(c.serverDown ? "http://127.0.0.1:" + std::to_string(RefusedPort()) : server_->Url());
    auto session = NewSession();
    EXPECT_FALSE(session->Run());
    EXPECT_TRUE(session->Logged("Fetch KO"));
    EXPECT_FALSE(session->Logged("Fetch OK"));
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(25.0));
    EXPECT_EQ(CacheText(), cached);
    Nimbo::NBAPIHelpers::SetSecret(kSecret);
  }
}

// A cached test that cannot be read would otherwise fail every later fetch of the device.
TEST_F(BWRemoteConfigTest, UnreadableCachedTestIsDroppedOnceAndNeverBlocksAFetch) {
  struct Case {
    const char* name;
    const char* maturation;
    std::string startTs;
  };
  // The first text begins with a digit but is not a whole number, and the last has the right
  // layout with an impossible month, day and hour. A reader that accepted a leading number or
  // checked only the layout would let them through.
  const Case cases[] = {
      {"maturationTime in words", "7 days", DaysAgo(1)},
      {"maturationTime not a number", "seven", DaysAgo(1)},
      {"startTs in words", "", "yesterday"},
      {"startTs out of range", "", "13/45/2026 25:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    // The answer offers a test of the same name. A new user would join it and put t1 back into the
    // cache, so the device must count as returning for the drop to be visible.
    MakeReturningUser();
    auto test = AbTest("t1", {{"coins", 9}}, "RUNNING", c.maturation);
    test["startTs"] = c.startTs;
    WriteCache({{"c1", Config("c1", {{"coins", 25}})}, {"t1", test}});
    Serve(kOffer);
    auto session = NewSession();
    ASSERT_TRUE(session->Run());
    EXPECT_TRUE(session->Logged("Fetch OK"));
    EXPECT_EQ(session->driver().log().Count("A/B test \"t1\" of the cache dropped"), 1);
    // Each source has its own number: 10 is the default, 25 the cached config, 9 the test and 5
    // the answer's config.
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(5.0)) << "the answer's config applies";
    EXPECT_FALSE(CacheJson().contains("t1"));
    EXPECT_TRUE(CacheJson().contains("c1"));
  }
}

TEST_F(BWRemoteConfigTest, UnreadableTestInTheAnswerIsDroppedAndTheRestApplies) {
  Serve(ordered_json::array({Config("c1", {{"coins", 5}, {"title", "cfg"}}),
                             AbTest("t1", {{"coins", 9}}, "RUNNING", "seven")}));
  auto session = NewSession();
  ASSERT_TRUE(session->Run());
  // This is a first session, which would have joined the test had it been readable. With it
  // dropped, the fetch goes on as if the answer held only the config.
  EXPECT_EQ(session->driver().log().Count("A/B test \"t1\" of the answer dropped"), 1);
  EXPECT_TRUE(session->Logged("maturationTime is not a whole number of days"));
  EXPECT_TRUE(session->Logged("Response doesn't contain any A/B Test"));
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(5.0));
  EXPECT_EQ(Value("title"), Nimbo::NBRemoteValue(std::string("cfg")));
  EXPECT_FALSE(NBRemoteConfig::CurrentABTest().has_value());
  EXPECT_FALSE(CacheJson().contains("t1"));
}

// Caches written by other builds may hold the join time in ISO 8601.
TEST_F(BWRemoteConfigTest, CachedStartInIso8601IsRead) {
  char utc[32], local[32];
  const std::time_t joined = std::time(nullptr) - 86400;
  std::tm tm{};
  gmtime_r(&joined, &tm);
  std::strftime(utc, sizeof utc, "%Y-%m-%dT%H:%M:%S", &tm);
  localtime_r(&joined, &tm);
  std::strftime(local, sizeof local, "%Y-%m-%d %H:%M:%S", &tm);
  // The first three texts name the moment in UTC, with a Z, with a fraction and a colon in the
  // offset, and with an offset without a colon. The last has no zone and is therefore built from
  // local time.
  const std::string forms[] = {std::string(utc) + "Z", std::string(utc) + ".250+00:00",
                               std::string(utc) + "+0000", local};
  for (const std::string& startTs : forms) {
    SCOPED_TRACE(startTs);
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    MakeReturningUser();
    auto test = AbTest("t1", {{"coins", 9}});
    test["startTs"] = startTs;
    WriteCache({{"t1", test}});
    Serve(kOffer);
    auto session = NewSession();
    ASSERT_TRUE(session->Run());
    EXPECT_TRUE(session->Logged("Current date is not stored with InvariantCulture format!"));
    // The offered test cannot be the source of the 9, because a returning user does not join it;
    // without the cached test the value would be 5.
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(9.0)) << "the test is still running";
    EXPECT_TRUE(CacheJson().contains("t1"));
  }
}

// Joined at noon before the clocks went forward, a seven-day test ends at noon.
TEST_F(BWRemoteConfigTest, TestMaturesAtTheSameLocalTimeAcrossAClockChange) {
  // Declared first so that the zone is in force for both the date parsing and the session.
  const nimbo_test::ScopedTimeZone paris("Europe/Paris");
  const struct {
    const char* now;
    // In this zone the clocks go forward on 29 March 2026, so the seven days hold only 167 hours.
    // At 12:30 just 167.5 hours have passed: counting 168 hours would still keep the test, while
    // counting calendar days ends it at 12:00.
    bool kept;
  } cases[] = {{"03/30/2026 11:30:00", true}, {"03/30/2026 12:30:00", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    MakeReturningUser();
    auto test = AbTest("t1", {{"coins", 9}});
    test["startTs"] = "03/23/2026 12:00:00";
    WriteCache({{"t1", test}});
    Serve(kOffer);
    auto session = NewSession();
    std::time_t now = 0;
    ASSERT_TRUE(Nimbo::NBCore::ParseInvariantDate(c.now, now));
    // The clock is set before the first frame runs, so the session sees the chosen moment from its
    // start.
    session->driver().engine().application().SetClockStart(now);
    ASSERT_TRUE(session->Run());
    EXPECT_EQ(CacheJson().contains("t1"), c.kept);
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(c.kept ? 9.0 : 5.0));
  }
}

// The values in force stay those the device can keep.
TEST_F(BWRemoteConfigTest, CacheThatCannotBeWrittenFailsTheFetch) {
  std::filesystem::create_directories(CachePath());  // a folder where the file should be
  Serve(kOffer);
  auto session = NewSession();
  EXPECT_FALSE(session->Run());
  EXPECT_TRUE(session->Logged("Fetch KO"));
  EXPECT_FALSE(session->Logged("Fetch OK"));
  EXPECT_TRUE(session->Logged("could not be written"));
  // Still the int default: neither the config's 5 nor the test's 9 was put in force, and the
  // offered test was not joined.
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(10));
  EXPECT_FALSE(NBRemoteConfig::CurrentABTest().has_value());
}

// Outside text in the log is cut: whole answers would flood it.
TEST_F(BWRemoteConfigTest, LogLinesQuoteAtMostAFewHundredCharactersOfAnAnswer) {
  const std::string huge(20000, 'x');
  const auto longestLine = [](const Session& session) {
    std::size_t longest = 0;
    // The cast is needed because driver() is not const, although the log is only read here.
    for (const std::string& line : const_cast<Session&>(session).driver().log().Texts()) {
      longest = std::max(longest, line.size());
    }
    return longest;
  };
  // The long text sits in a config and in a test, so the lines for received entries, merged values
  // and the test's members are all measured.
  Serve(ordered_json::array({Config("c1", {{"title", huge}}), AbTest("t1", {{"coins", huge}})}));
  {
    auto session = NewSession();
    ASSERT_TRUE(session->Run());
    EXPECT_EQ(Value("title"), Nimbo::NBRemoteValue(huge)) << "the value itself is whole";
    EXPECT_LT(longestLine(*session), 1000u);
    EXPECT_TRUE(session->Logged("[cut, "));
  }
  // The second answer takes the failure path, whose error line quotes the answer as well.
  ServeText(R"({"error":")" + huge + R"("})");
  auto session = NewSession();
  EXPECT_FALSE(session->Run());
  EXPECT_LT(longestLine(*session), 1000u);
  EXPECT_TRUE(session->Logged("is not a list of entries"));
}

TEST_F(BWRemoteConfigTest, EntriesWithoutANameAreIgnored) {
  Serve(ordered_json::array({{{"type", "CONFIG"}, {"params", {{"coins", 7}}}},
                             {{"type", "ABTEST"}, {"id", "nameless"}, {"params", {{"coins", 8}}}},
                             Config("c1", {{"title", "named"}})}));
  auto session = NewSession();
  ASSERT_TRUE(session->Run());
  EXPECT_EQ(Value("title"), Nimbo::NBRemoteValue(std::string("named")));
  // The int 10 is the untouched default, so neither 7 nor 8 from the nameless entries got in.
  EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(10));
  EXPECT_TRUE(session->Logged("Response doesn't contain any A/B Test"));
  EXPECT_FALSE(NBRemoteConfig::CurrentABTest().has_value());
  std::vector<std::string> keys;
  const ordered_json cache = CacheJson();
  for (const auto& [key, value] : cache.items()) keys.push_back(key);
  // Comparing the complete key list also rules out an entry stored under an empty name.
  EXPECT_EQ(keys, std::vector<std::string>{"c1"});
}

TEST_F(BWRemoteConfigTest, DamagedCacheIsReportedAndReplacedByAFreshOne) {
  // An empty file counts as damaged, and so does a valid list, since the cache has to be an object
  // keyed by entry name. The last text is well-formed but nested 50000 deep.
  const std::string damaged[] = {"", R"({"c1":{"name":"c1","type":)", "not json at all", "[1,2]",
                                 std::string(50000, '[') + std::string(50000, ']')};
  for (const std::string& text : damaged) {
    SCOPED_TRACE("cache text: " + text.substr(0, 40));
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    std::ofstream(CachePath(), std::ios::binary) << text;
    Serve(ordered_json::array({Config("c1", {{"coins", 5}})}));
    auto session = NewSession();
    ASSERT_TRUE(session->Run());
    EXPECT_TRUE(session->Logged("is damaged"));
    EXPECT_EQ(Value("coins"), Nimbo::NBRemoteValue(5.0));
    // The whole file is compared, so nothing of the damaged text and no extra member may remain
    // beside the fetched config.
    EXPECT_EQ(CacheJson(), ordered_json({{"c1", Config("c1", {{"coins", 5}})}}));
  }
}

TEST_F(BWRemoteConfigTest, FetchesOncePerProcess) {
  Serve(kOffer);
  auto session = NewSession();
  ASSERT_TRUE(session->Run());
  const auto requests = server_->WaitForLines(1).size();
  ASSERT_EQ(requests, 1u);

  // Another provider of the same process (a rebuilt module) starts without fetching again.
  auto* again = engine::GameObject::Create("Again")->AddComponent<NBBWRemoteConfig>();
  again->Initialize();
  // The condition stays false, so the stepping ends only at its limit of 30, which gives an
  // unwanted second request the chance to go out.
  nimbo_test::StepUntil(session->driver(), [] { return false; }, 30);
  // The client's own count is exact; the server's lines may still be on their way.
  EXPECT_EQ(session->driver().log().Count("Request sent : curl "), 1);
  EXPECT_EQ(server_->Lines().size(), requests);
}

}  // namespace
