#pragma once
// Saves the picture of the current GL framebuffer as a PNG.
#include <cstdint>
#include <filesystem>
#include <span>

namespace cuberun {

class Screenshot {
 public:
  // Reads the back buffer (call before swapping); false when reading or writing fails.
  static bool SaveFramebuffer(const std::filesystem::path& file, int width, int height);
  // Rows bottom-up as GL reads them, RGBA.
  static bool WritePng(const std::filesystem::path& file, int width, int height,
                       std::span<const std::uint8_t> rgbaBottomUp);
};

}  // namespace cuberun
