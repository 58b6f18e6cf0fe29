// The local publisher API server as a client sees it: signatures made by the service
// layer's signing helpers are accepted, and a URL or body changed by one character is not.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "ApiServerHandle.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "Nimbo/NimboTestSupport.h"

namespace {

using Nimbo::NBAPIHelpers;

constexpr const char* kSecret = "ServerTestSecret";
constexpr const char* kApiKey = "server-test-key";
// Written to the fixture file and compared with the response as text, so the server has to return
// the file's bytes without reformatting the JSON.
constexpr const char* kEntries = R"([{"name":"c1","type":"CONFIG","params":{"coins":5}}])";
constexpr const char* kFlags = R"({"entries":{"MoreCubeJumpField":"true"}})";

// Starts a server with a known key, secret and location, and talks to it through the plain HTTP
// client. Signatures come from the same helpers the game uses, so an accepted request shows that
// both sides agree on the signing.
class PublisherApiServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key is written with a space on either side while the server is given it without them.
    // Signed requests therefore pass only if the client trims the key.
    resources_.Write("Nimbo/NBMainSettings", std::string(R"({"ApiKey":" )") + kApiKey + R"( "})");
    nimbo_test::ResetNimbo(resources_.root());
    NBAPIHelpers::SetSecret(kSecret);
    std::filesystem::create_directories(resources_.root() / "fixtures");
    std::ofstream(resources_.root() / "fixtures" / "com.cuberun.game.json") << kEntries;
    std::filesystem::create_directories(resources_.root() / "fixtures" / "firebase");
    // This file has the same name as the one above but lies in its own folder: the A/B-test route
    // reads the upper one and the remote-config route this one.
    std::ofstream(resources_.root() / "fixtures" / "firebase" / "com.cuberun.game.json") << kFlags;
    nimbo_test::ApiServerOptions options;
    options.fixtures = resources_.root() / "fixtures";
    options.apiKey = kApiKey;
    options.secret = kSecret;
    options.country = "FR";
    options.region = "IDF";
    options.cpeOut = resources_.root() / "cpe.jsonl";
    server_ = std::make_unique<nimbo_test::ApiServerHandle>(options);
  }
  void TearDown() override { NBAPIHelpers::ReloadSecret(); }

  // The callback writes into a local variable, so the client is run until it is done before the
  // result is returned. Running out of the 10.0 limit fails the test.
  engine::HttpResponse Send(engine::HttpRequest request) {
    engine::HttpResponse result;
    http_.Send(std::move(request), [&result](const engine::HttpResponse& r) { result = r; });
    EXPECT_TRUE(engine::RunUntilDone(http_, 10.0));
    return result;
  }
  engine::HttpResponse Get(const std::string& path, const std::string& authorization) {
    engine::HttpRequest request;
    request.url = server_->Url(path);
    // An empty text leaves the header out altogether, which is how the tests send an unsigned
    // request.
    if (!authorization.empty()) request.headers.emplace_back("Authorization", authorization);
    return Send(std::move(request));
  }
  // The method can be replaced, so the same helper also sends the requests whose method does not
  // fit the path.
  engine::HttpResponse Post(const std::string& path, const std::string& body,
                            const std::string& authorization, const std::string& method = "POST") {
    engine::HttpRequest request;
    request.method = method;
    request.url = server_->Url(path);
    request.body = body;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", authorization}};
    return Send(std::move(request));
  }
  // The message must be the complete URL for a GET and the body for a POST. The three parts are
  // the scheme, the client id and the token, separated by single spaces.
  static std::string SignedBy(const std::string& message) {
    return "HMAC " + NBAPIHelpers::GetBitString() + " " + NBAPIHelpers::CreateToken(message);
  }

  // The client is declared last and thus destroyed first, before the server it talks to and the
  // folder that server uses.
  nimbo_test::TempResources resources_;
  std::unique_ptr<nimbo_test::ApiServerHandle> server_;
  engine::HttpClient http_;
};

TEST_F(PublisherApiServerTest, GetIsServedOnlyForTheSignatureOfItsExactUrl) {
  const std::string path = "/v1/abtests/com.cuberun.game";
  const std::string url = server_->Url(path);
  std::string oneCharOff = url;
  // The path ends in "game", so the signed text becomes "gamf" and differs from the requested URL
  // in one letter.
  oneCharOff.back() = 'f';
  struct Case {
    const char* what;
    std::string requestPath;
    std::string authorization;
    long status;
  };
  // The slash at the end belongs to the signed text, so each path form needs its own signature.
  // The unknown application is signed correctly and gets past the check, which is why it ends in
  // 404 and not 401.
  const Case cases[] = {
      {"signed URL", path, SignedBy(url), 200},
      {"QA path with trailing slash", path + "/", SignedBy(url + "/"), 200},
      {"web-request spelling", path, NBAPIHelpers::CreateAuthorizationHeader(url), 200},
      {"URL changed by one character", path, SignedBy(oneCharOff), 401},
      {"signature of the other path form", path + "/", SignedBy(url), 401},
      {"another client id", path, "HMAC other-key " + NBAPIHelpers::CreateToken(url), 401},
      {"token cut short", path, SignedBy(url).substr(0, SignedBy(url).size() - 1), 401},
      {"no authorization", path, "", 401},
      {"unknown application", "/v1/abtests/com.other.game", SignedBy(server_->Url("/v1/abtests/com.other.game")), 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto response = Get(c.requestPath, c.authorization);
    EXPECT_EQ(response.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(response.body, kEntries);
    }
  }
}

TEST_F(PublisherApiServerTest, ConversionEventsAreStoredOnlyWithTheSignatureOfTheirBody) {
  const std::string body = R"({"eventToken":"abc123","eventTime":"1700000000"})";
  std::string changed = body;
  // The first 1 is the one in "abc123", so the token becomes "abc223" and the body is still valid
  // JSON of the same length.
  changed[changed.find('1')] = '2';

  EXPECT_EQ(Post("/v1/adjust-events/cpe", changed, SignedBy(body)).status, 401);
  EXPECT_EQ(Post("/v1/adjust-events/cpe", body, SignedBy(server_->Url("/v1/adjust-events/cpe"))).status,
            401)
      << "a POST signs its body, not its URL";
  EXPECT_EQ(Post("/v1/adjust-events/cpe", body, SignedBy(body)).status, 200);
  // Sending the identical event again is accepted and stored a second time; the server does not
  // filter duplicates.
  EXPECT_EQ(Post("/v1/adjust-events/cpe", body, SignedBy(body)).status, 200);

  const auto stored = engine::FileUtil::ReadText(resources_.root() / "cpe.jsonl");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, body + "\n" + body + "\n") << "only the accepted events, one per line";
}

TEST_F(PublisherApiServerTest, GeolocationAnswersTheConfiguredCountryAndRegion) {
  const auto response = Get("/json/?key=any", "");
  ASSERT_EQ(response.status, 200);
  const auto json = nlohmann::json::parse(response.body);
  EXPECT_EQ(json["status"], "success");
  EXPECT_EQ(json["countryCode"], "FR");
  EXPECT_EQ(json["region"], "IDF");
  // The options hold only the code FR, so the server has to find the country's name itself.
  EXPECT_EQ(json["country"], "France");
}

TEST_F(PublisherApiServerTest, RemoteConfigValuesAreServedUnsignedFromTheAppsFixtureFile) {
  struct Case {
    const char* what;
    std::string path;
    long status;
  };
  // The third id is a percent-encoded "..", refused as malformed with 400 before it could count as
  // a missing file. In the last row the suffix is taken as part of the id, and no file exists for
  // that name.
  const Case cases[] = {
      {"the game's file", "/v1/remoteconfig/com.cuberun.game", 200},
      {"no file for the application", "/v1/remoteconfig/com.other.game", 404},
      {"an id that would leave the folder", "/v1/remoteconfig/%2E%2E", 400},
      {"the A/B-test file is not served here", "/v1/remoteconfig/com.cuberun.game.json", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto response = Get(c.path, "");
    EXPECT_EQ(response.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(response.body, kFlags);
    }
  }
  // Edited by hand between two fetches: the next fetch sees the edit.
  std::ofstream(resources_.root() / "fixtures" / "firebase" / "com.cuberun.game.json")
      << R"({"entries":{"LessCubeJumpField":"true"}})";
  EXPECT_EQ(Get("/v1/remoteconfig/com.cuberun.game", "").body, R"({"entries":{"LessCubeJumpField":"true"}})");
}

TEST_F(PublisherApiServerTest, AKnownPathAskedWithAnotherMethodIsRefusedWith405) {
  const std::string abTestUrl = server_->Url("/v1/abtests/com.cuberun.game");
  struct Case {
    std::string method;
    std::string path;
    long status;
    std::string allow;
  };
  // A known path answers 405 and names its one permitted method in Allow. An unknown path stays a
  // 404 without that header, whatever the method.
  const Case cases[] = {
      {"POST", "/v1/abtests/com.cuberun.game", 405, "GET"},
      {"DELETE", "/v1/abtests/com.cuberun.game/", 405, "GET"},
      {"GET", "/v1/adjust-events/cpe", 405, "POST"},
      {"PUT", "/v1/adjust-events/cpe", 405, "POST"},
      {"POST", "/json/", 405, "GET"},
      {"PATCH", "/v1/remoteconfig/com.cuberun.game", 405, "GET"},
      {"POST", "/v1/unknown", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    const auto response = Post(c.path, "{}", SignedBy("{}"), c.method);
    EXPECT_EQ(response.status, c.status);
    // Stays empty when the response has no such header, which is what the last row expects.
    std::string allow;
    for (const auto& [name, value] : response.headers) {
      if (name == "Allow") allow = value;
    }
    EXPECT_EQ(allow, c.allow);
  }
  // The right method still gets through on every one of those paths.
  EXPECT_EQ(Get("/v1/abtests/com.cuberun.game", SignedBy(abTestUrl)).status, 200);
}

TEST(PublisherApiServerBinaryTest, HelpPrintsTheUsageAndExitsZero) {
  const auto exe = nimbo_test::ApiServerHandle::ExecutablePath();
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "cuberun-api-server is not built";
  // The error stream is discarded, so the usage text can only be found if it was printed to
  // standard output.
  FILE* out = ::popen((exe.string() + " --help 2>/dev/null").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, out)) text += buf;
  // pclose returns a wait status and not the exit code, so a normal exit is checked before the
  // code is taken out of it.
  const int status = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(text.find("usage: cuberun-api-server"), std::string::npos) << "on stdout";
}

TEST_F(PublisherApiServerTest, LogsEveryRequestWithItsStatus) {
  Get("/v1/abtests/com.cuberun.game", "");
  Get("/json/", "");
  // The requests run one after the other, since Get returns only when its response is there, so
  // the order of the lines is fixed. A refused request is logged just like an answered one.
  const auto lines = server_->WaitForLines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "GET /v1/abtests/com.cuberun.game -> 401");
  EXPECT_EQ(lines[1], "GET /json/ -> 200");
}

}  // namespace
