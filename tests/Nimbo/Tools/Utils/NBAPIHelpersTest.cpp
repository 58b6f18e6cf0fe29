// Request signing, checked against an independent HMAC-SHA256 / MD5 computation, and the
// JSON GET and POST against a real loopback server.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/md5.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/HeadlessDriver.h"
#include "Nimbo/LoopbackServer.h"
#include "Nimbo/NimboTestSupport.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

namespace nimbo_test {
namespace {

using Nimbo::NBAPIHelpers;

// Checks request signing and then the signed requests themselves. The fixture writes a settings
// resource with the secret and an API key and resets Nimbo onto it, after which the helpers sign
// with those values. Expected tokens and digests are computed here with OpenSSL directly. The REST
// tests send to a loopback server, step the driver until the callbacks have filled their outcomes,
// and compare what the server received with the expected headers.
constexpr const char* kSecret = "TestSecret-16chr";

// HMAC-SHA256 with OpenSSL's one-shot API and Base64 with EVP_EncodeBlock: a second
// implementation that shares nothing with the engine's crypto wrapper.
std::string ReferenceToken(const std::string& key, const std::string& message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
  unsigned char b64[128];
  // The 32-byte digest becomes 44 characters plus a terminating null, which the buffer holds with
  // room to spare. The returned length leaves out the null.
  const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(length));
  std::string text(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
  // 32 bytes are ten groups of three and two left over, so the Base64 text ends in exactly one
  // '='. Dropping it leaves 43 characters. With another digest length this could remove a real
  // character or leave padding behind.
  text.pop_back();
  return text;
}

std::string ReferenceMd5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  // Two hex digits and the terminating null. The 16 digest bytes give 32 characters.
  char buf[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

// The padding sign '=' is not accepted, so a padded token fails this check.
bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

class APIHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { UseApiKey(""); }

  void UseApiKey(const std::string& apiKey) {
    // The key is pasted into the JSON text without escaping, so it must already be valid inside a
    // JSON string.
    res_.Write("Nimbo/NBMainSettings",
               R"({"LogLevel": 1, "ApiSecret": ")" + std::string(kSecret) + R"(", "ApiKey": ")" +
                   apiKey + "\"}");
    ResetNimbo(res_.root());
  }

  TempResources res_;
};

TEST_F(APIHelpersTest, TokenIsTheUnpaddedBase64HmacOfTheMessage) {
  // The set covers an empty message, one far longer than a SHA-256 block of 64 bytes, and one with
  // bytes outside ASCII. The token length is the same for all of them.
  const std::vector<std::string> messages = {"", "a", "http://host/v1/abtests/com.game?x=1&y=2",
                                             std::string(5000, 'z'), "{\"k\":\"\xc3\xa9\"}"};
  for (const auto& m : messages) {
    SCOPED_TRACE(m.substr(0, 40));
    const std::string token = NBAPIHelpers::CreateToken(m);
    EXPECT_EQ(token.size(), 43u);
    EXPECT_NE(token.back(), '=');
    EXPECT_TRUE(std::all_of(token.begin(), token.end(), IsBase64Char));
    EXPECT_EQ(token, ReferenceToken(kSecret, m));
  }
}

TEST_F(APIHelpersTest, UniqueIdHasTenCharactersWithoutBase64Symbols) {
  // Ten arbitrary Base64 characters contain a + or / in roughly 27 of 100 cases, so one id could
  // pass by luck while 300 would not.
  for (int i = 0; i < 300; ++i) {
    const std::string id = NBAPIHelpers::CreateUniqueId("user-" + std::to_string(i));
    ASSERT_EQ(id.size(), 10u) << i;
    for (char c : id) ASSERT_TRUE(IsBase64Char(c) && c != '+' && c != '/') << id;
  }
  const std::vector<std::string> parts = {"ab", "cd", "ef"};
  // The parts are joined without a separator, so the way the text is split does not change the id.
  EXPECT_EQ(NBAPIHelpers::CreateUniqueId(parts), NBAPIHelpers::CreateUniqueId("abcdef"));
}

TEST_F(APIHelpersTest, BitStringIsTheTrimmedApiKeyOrTheSecretsMd5) {
  struct Case {
    const char* apiKey;
    std::string expected;
  };
  // A key made only of spaces trims to nothing and falls back to the digest. In the third case the
  // C++ literal holds a backslash and a t, which the JSON reader turns into a tab before trimming.
  for (const Case& c : {Case{"", ReferenceMd5Hex(kSecret)}, Case{"   ", ReferenceMd5Hex(kSecret)},
                        Case{"  game-key \\t", "game-key"}, Case{"plain", "plain"}}) {
    SCOPED_TRACE(c.apiKey);
    UseApiKey(c.apiKey);
    EXPECT_EQ(NBAPIHelpers::GetBitString(), c.expected);
  }
  UseApiKey("");
  const std::string bits = NBAPIHelpers::GetBitString();
  EXPECT_EQ(bits.size(), 32u);
  EXPECT_TRUE(std::all_of(bits.begin(), bits.end(),
                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
  // The scheme is lower case in this header, whereas the requests sent by GET and POST carry
  // "HMAC" in capitals.
  EXPECT_EQ(NBAPIHelpers::CreateAuthorizationHeader("body"),
            "hmac " + bits + " " + ReferenceToken(kSecret, "body"));
}

TEST_F(APIHelpersTest, MissingSecretGivesAClearErrorLine) {
  res_.Write("Nimbo/NBMainSettings", R"({"LogLevel": 1})");
  ResetNimbo(res_.root());
  // The environment can supply the secret as well, and then its absence cannot be tested.
  if (std::getenv(NBAPIHelpers::SECRET_ENV)) GTEST_SKIP() << "secret set in the environment";
  // Created after the reset, so the line found below must come from the HasSecret call.
  engine::LogCapture log;
  EXPECT_FALSE(NBAPIHelpers::HasSecret());
  EXPECT_TRUE(log.Contains("[NB REST] The API signing secret is not configured"));
}

class RestTest : public APIHelpersTest {
 protected:
  // As a member it is constructed before SetUp runs, so the driver already exists when Nimbo is
  // reset.
  engine::HeadlessDriver driver_;
};

struct Outcome {
  // Separate from the two optionals, so a test can wait for the callback without assuming how the
  // request ended.
  bool done = false;
  std::optional<std::string> response;
  std::optional<Nimbo::NBRestError> error;
};

NBAPIHelpers::Callback Into(Outcome& out) {
  // The lambda keeps a reference, so the outcome must live until the callback has run. The tests
  // wait for done before they return.
  return [&out](const auto& response, const auto& error) {
    out.done = true;
    out.response = response;
    out.error = error;
  };
}

TEST_F(RestTest, GetSignsTheFullUrlAndPostSignsTheBody) {
  LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok":true})", "application/json");
  });
  const std::string url = server.Url("/v1/abtests/com.game?build=7&os=android");
  const std::string body = R"({"event":"purchase"})";
  Outcome get, post;
  NBAPIHelpers::GET(url, Into(get));
  NBAPIHelpers::POST(server.Url("/v1/adjust-events/cpe"), body, Into(post));
  ASSERT_TRUE(StepUntil(driver_, [&] { return get.done && post.done; }));

  EXPECT_EQ(get.response, R"({"ok":true})");
  EXPECT_FALSE(get.error.has_value());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string bits = ReferenceMd5Hex(kSecret);
  // Both requests are under way together and may arrive in either order, so each is recognised by
  // its method.
  for (const auto& r : requests) {
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    if (r.method == "GET") {
      // A GET token covers the whole URL with host and query. A POST token covers the body alone,
      // so its URL does not enter the signature.
      EXPECT_EQ(r.Header("Authorization"), "HMAC " + bits + " " + ReferenceToken(kSecret, url));
    } else {
      EXPECT_EQ(r.body, body);
      EXPECT_EQ(r.Header("Authorization"), "HMAC " + bits + " " + ReferenceToken(kSecret, body));
    }
  }
}

TEST_F(RestTest, LoggedCommandLinesNeverShowTheAuthorizationOrTheSecret) {
  LoopbackServer server([](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  const std::string url = server.Url("/v1/x?q=1");
  Outcome get, post;
  NBAPIHelpers::GET(url, Into(get));
  NBAPIHelpers::POST(url, "{\"a\":1}", Into(post));
  ASSERT_TRUE(StepUntil(driver_, [&] { return get.done && post.done; }));

  EXPECT_TRUE(driver_.log().Contains("[NB REST] GET Request sent : curl " + url +
                                     " -H \"Content-Type: application/json\" "));
  EXPECT_TRUE(driver_.log().Contains("[NB REST] POST Request sent : curl -v \"" + url +
                                     "\" -d '{\"a\":1}' -H \"Content-Type: application/json\" "));
  EXPECT_TRUE(driver_.log().Contains("[NB REST] Response: {}"));
  for (const auto& line : driver_.log().Texts()) {
    EXPECT_EQ(line.find("Authorization"), std::string::npos) << line;
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    // The token is searched for by itself because it could be logged without the header's name.
    // This is the GET token, which signs the URL.
    EXPECT_EQ(line.find(ReferenceToken(kSecret, url)), std::string::npos) << line;
  }
}

TEST_F(RestTest, FailuresReachTheCallerAfterAnErrorLine) {
  LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("server broke", "text/plain");
  });
  Outcome answered500, refused;
  NBAPIHelpers::GET(server.Url("/v1/abtests/x"), Into(answered500));
  NBAPIHelpers::GET("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/v1/abtests/x", Into(refused));
  ASSERT_TRUE(StepUntil(driver_, [&] { return answered500.done && refused.done; }));

  ASSERT_TRUE(answered500.error.has_value());
  EXPECT_FALSE(answered500.response.has_value());
  EXPECT_EQ(answered500.error->status, 500);
  EXPECT_EQ(answered500.error->body, "server broke");
  ASSERT_TRUE(refused.error.has_value());
  // Status 0 stands for a request that got no HTTP answer; the cause is then in the message. An
  // answered failure keeps the server's status and body instead.
  EXPECT_EQ(refused.error->status, 0);
  EXPECT_FALSE(refused.error->message.empty());
  EXPECT_EQ(driver_.log().Count("[NB REST] Request error: "), 2);
}

}  // namespace
}  // namespace nimbo_test
