#pragma once
// Saves the picture of the current GL framebuffer as a PNG.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace cuberun {

class Screenshot {
 public:
  // Empty when `file` can be written (tried, and the trial file removed again); else why not.
  // Checked at the start, so that a run does not end after minutes without its picture.
  static std::string UnwritableReason(const std::filesystem::path& file);
  // Reads the back buffer (call before swapping); false when reading or writing fails.
  static bool SaveFramebuffer(const std::filesystem::path& file, int width, int height);
  // Rows bottom-up as GL reads them, RGBA.
  static bool WritePng(const std::filesystem::path& file, int width, int height,
                       std::span<const std::uint8_t> rgbaBottomUp);
};

}  // namespace cuberun
