// The store page stand-in: a request is recorded and logged with the application id at the
// time of the call, and nothing reaches the front-end's list of addresses to open.
#include "Platform/Store/StorePage.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Device/Application.h"

namespace {

class StorePageTest : public ::testing::Test {
 protected:
  StorePageTest() { engine::Log::SetEchoToStderr(false); }
  // The echo is a static switch shared by the whole process, so it is turned on again for the
  // tests that follow.
  ~StorePageTest() override { engine::Log::SetEchoToStderr(true); }

  engine::HeadlessDriver driver;
  engine::Application& app() { return driver.engine().application(); }
};

TEST_F(StorePageTest, ARequestIsRecordedAndLoggedWithTheApplicationIdAndNothingIsOpened) {
  app().SetIdentifier("com.example.first");
  platform::StorePage::Current().Open();
  // The id changes between the two calls. The first entry must still hold the first id, which a
  // list that looked the id up when read would get wrong.
  app().SetIdentifier("com.example.second");
  platform::StorePage::Current().Open();

  EXPECT_EQ(platform::StorePage::Current().requests(),
            (std::vector<std::string>{"com.example.first", "com.example.second"}));
  EXPECT_EQ(driver.log().Count("[StorePage] Store page of com.example.first requested"), 1);
  EXPECT_EQ(driver.log().Count("[StorePage] Store page of com.example.second requested"), 1);
  // Open() only records and logs; an address handed to the application would turn up here.
  EXPECT_TRUE(app().TakeOpenedUrls().empty());
  EXPECT_EQ(platform::StorePage::PageUrl("com.example.first"), "market://details?id=com.example.first");
}

TEST_F(StorePageTest, AnOddApplicationIdStaysOneShortLogLine) {
  app().SetIdentifier("com.example\n" + std::string(5000, 'x'));
  platform::StorePage::Current().Open();

  ASSERT_EQ(platform::StorePage::Current().requests().size(), 1u);
  // 11 characters of "com.example", the line break and 5000 x make 5012. Only the log line is
  // shortened and flattened, not the recorded id.
  EXPECT_EQ(platform::StorePage::Current().requests()[0].size(), 5012u) << "recorded whole";
  const auto lines = driver.log().Texts();
  ASSERT_FALSE(lines.empty());
  // The request is the last thing logged, so its line is at the back. The reference points into
  // lines, which must outlive it.
  const std::string& line = lines.back();
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_LT(line.size(), 400u);
}

}  // namespace
