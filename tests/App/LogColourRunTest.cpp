// The service layer's coloured lines through the real binary: colours on a terminal, plain
// text in a log file and in redirected output, never the raw markup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::ReadFile;
using testing::RunCuberun;
using testing::TempFolder;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(LogColourRunTest, TerminalGetsColoursFilesGetPlainText) {
  TempFolder scratch;
  const auto log = scratch / "run.log";
  const auto redirected = RunCuberun({"--headless", "--frames", "30", "--offline", "--data-dir",
                                      (scratch / "a").string(), "--log", log.string()},
                                     scratch.path());
  ASSERT_EQ(redirected.status, 0) << redirected.err;
  for (const std::string& text : {ReadFile(log), redirected.err}) {
    EXPECT_TRUE(Contains(text, "[NB SDK] Version : ")) << text;
    EXPECT_FALSE(Contains(text, "<color=")) << text;
    EXPECT_FALSE(Contains(text, "\x1b[")) << text;
  }

  // `script` runs the game on a pseudo-terminal and copies what it shows.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const auto shown = scratch / "terminal.txt";
  const std::string command = "script -qec " +
                              testing::Quote(testing::Quote(testing::CuberunBinary().string()) +
                                             " --headless --frames 30 --offline --data-dir " +
                                             testing::Quote((scratch / "b").string())) +
                              " /dev/null >" + testing::Quote(shown.string()) + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string terminal = ReadFile(shown);
  EXPECT_TRUE(Contains(terminal, "\x1b[38;2;")) << terminal;
  EXPECT_TRUE(Contains(terminal, "[NB SDK] Version : ")) << terminal;
  EXPECT_FALSE(Contains(terminal, "<color=")) << terminal;
}

}  // namespace
}  // namespace cuberun
