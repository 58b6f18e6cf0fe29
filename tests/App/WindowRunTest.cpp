// The window front-end under a virtual X server: it opens, draws the boot and level
// scenes and saves the requested frame as a PNG that shows something.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::RunCuberun;
using testing::TempFolder;

TEST(WindowRunTest, ScreenshotUnderXvfbShowsMoreThanOneColour) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempFolder scratch;
  const auto shot = scratch / "frame.png";
  const auto data = scratch / "data";
  // Frame 60 is past the boot scene's wait: the first level's screen UI is up.
  const testing::RunResult r = RunCuberun(
      {"--frames", "70", "--dt", "0.016666668", "--screenshot", shot.string(), "--screenshot-frame", "60",
       "--data-dir", data.string()},
      scratch.path(), "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1080x1920x24'");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.err;

  int w = 0, h = 0, channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(shot.c_str(), &w, &h, &channels, 4),
                                                         stbi_image_free);
  ASSERT_TRUE(pixels);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, w);  // a phone held upright
  std::set<std::uint32_t> colours;
  for (int i = 0; i < w * h && colours.size() < 2; ++i) {
    const unsigned char* p = pixels.get() + static_cast<std::ptrdiff_t>(i) * 4;
    colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
  }
  EXPECT_GE(colours.size(), 2u);

  // Closing by the frame limit saved the game like a normal quit.
  EXPECT_EQ(RunCuberun({"prefs", "get", "LEVELID", "--data-dir", data.string()}, scratch.path()).out,
            "LEVELID int 1\n");
}

}  // namespace
}  // namespace cuberun
