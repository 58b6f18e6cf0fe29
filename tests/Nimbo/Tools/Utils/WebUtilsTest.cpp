// Downloads and uploads against a real loopback server: the stored file changes only on a
// successful download with data.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/LoopbackServer.h"
#include "Nimbo/NimboTestSupport.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "Nimbo/Tools/Utils/WebUtils.h"

namespace nimbo_test {
namespace {

using Nimbo::WebUtils;

// Transfers files to and from a loopback server whose request path decides the outcome. SetUp
// supplies the signing secret, resets Nimbo and puts a file with known content in place, so a test
// can tell an untouched file from a replaced one. Results arrive through callbacks while the
// driver is stepped. The authorized download and the upload report failures too, but the plain
// download calls back only after writing the file.
class WebUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    res_.Write("Nimbo/NBMainSettings", R"({"LogLevel": 1, "ApiSecret": "TestSecret-16chr"})");
    ResetNimbo(res_.root());
    file_ = driver_.dataFolder() / "download.bin";
    // A fatal failure in SetUp keeps the test body from running, so no test starts without the old
    // file.
    ASSERT_TRUE(engine::FileUtil::WriteTextAtomic(file_, "old content"));
  }

  TempResources res_;
  engine::HeadlessDriver driver_;
  std::filesystem::path file_;
};

// Answers by path: /ok with data, /empty with nothing, /fail with 500.
LoopbackServer::Handler ByPath() {
  return [](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/ok") {
      res.set_content("new content", "application/octet-stream");
    } else if (req.path == "/empty") {
      // A success status with no body, which separates an HTTP success from a download that has
      // data to store.
      res.status = 200;
    } else {
      // Every path other than the two above ends here, not just /fail.
      res.status = 500;
      res.set_content("broken", "text/plain");
    }
  };
}

TEST_F(WebUtilsTest, AuthorizedDownloadWritesOnlyOnSuccessWithData) {
  LoopbackServer server(ByPath());
  struct Case {
    std::string url;
    bool ok;
    long code;
    const char* content;
  };
  // The order matters: the success comes last because it replaces the file. With /ok first, the
  // failing cases would find "new content". The empty answer is reported as a failure although its
  // code is 200, and the refused connection has code 0.
  const Case cases[] = {
      {server.Url("/fail"), false, 500, "old content"},
      {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/ok", false, 0, "old content"},
      {server.Url("/empty"), false, 200, "old content"},
      {server.Url("/ok"), true, 200, "new content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<std::pair<bool, long>> result;
    // The callback writes to a local of this loop pass, so the pass must wait for it before moving
    // on.
    WebUtils::DownloadFileWAuthorization(c.url, file_, [&](bool ok, long code) { result = {ok, code}; });
    ASSERT_TRUE(StepUntil(driver_, [&] { return result.has_value(); }));
    EXPECT_EQ(result->first, c.ok);
    EXPECT_EQ(result->second, c.code);
    EXPECT_EQ(engine::FileUtil::ReadText(file_), c.content);
  }
  EXPECT_TRUE(driver_.log().Contains("Response code 200. The response data is empty."));
  EXPECT_TRUE(driver_.log().Contains("File download error: "));
  const auto requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  // The cases run one after another and the refused one never reaches this server, so the last
  // request is the one for /ok. Its header signs the full URL.
  EXPECT_EQ(requests.back().Header("authorization"),
            Nimbo::NBAPIHelpers::CreateAuthorizationHeader(server.Url("/ok")));
}

TEST_F(WebUtilsTest, PlainDownloadLeavesTheFileAloneOnFailure) {
  LoopbackServer server(ByPath());
  int written = 0;
  WebUtils::DownloadFile(server.Url("/fail"), file_, [&] { ++written; });
  WebUtils::DownloadFile(server.Url("/empty"), file_, [&] { ++written; });
  // Failed plain downloads give no callback to wait for. The request count alone is not enough,
  // since the server records a request before the client has dealt with the answer.
  ASSERT_TRUE(StepUntil(driver_, [&] { return server.Requests().size() == 2 &&
                                              driver_.engine().http().Pending() == 0; }));
  EXPECT_EQ(written, 0);
  EXPECT_EQ(engine::FileUtil::ReadText(file_), "old content");

  WebUtils::DownloadFile(server.Url("/ok"), file_, [&] { ++written; });
  ASSERT_TRUE(StepUntil(driver_, [&] { return written == 1; }));
  EXPECT_EQ(engine::FileUtil::ReadText(file_), "new content");
  EXPECT_TRUE(driver_.log().Contains("File downloaded: " + file_.string()));
}

TEST_F(WebUtilsTest, UploadSignsTheBodyAndReportsTheStatus) {
  LoopbackServer server(ByPath());
  std::optional<std::pair<bool, long>> ok, failed;
  const std::string body = R"({"score":3})";
  WebUtils::UploadData(server.Url("/ok"), body, [&](bool s, long code) { ok = {s, code}; });
  WebUtils::UploadData(server.Url("/fail"), body, [&](bool s, long code) { failed = {s, code}; });
  // This asks whether both optionals are filled, not whether the uploads succeeded: {false, 500}
  // counts as arrived.
  ASSERT_TRUE(StepUntil(driver_, [&] { return ok && failed; }));
  EXPECT_EQ(*ok, std::make_pair(true, 200L));
  EXPECT_EQ(*failed, std::make_pair(false, 500L));
  // Both uploads send the same body, so one expected header fits them in whichever order they
  // arrived.
  for (const auto& r : server.Requests()) {
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.Header("authorization"), Nimbo::NBAPIHelpers::CreateAuthorizationHeader(body));
  }
}

}  // namespace
}  // namespace nimbo_test
