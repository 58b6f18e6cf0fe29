/*
 * Checks ahead of time whether a picture file can be written, and later reads the GL back buffer
 * and stores it as a PNG. SaveFramebuffer needs a current GL context and hands its pixels to
 * WritePng, which turns the rows over, since GL starts at the bottom and PNG at the top.
 */
#include "App/cuberun/Screenshot.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace cuberun {

std::string Screenshot::UnwritableReason(const std::filesystem::path& file) {
  // Permission bits alone do not tell (root writes anywhere), so the file is opened.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // O_EXCL lets the open succeed only if it created the file, so the unlink cannot remove one that
  // was there before.
  if (fd >= 0) {
    ::close(fd);
    ::unlink(file.c_str());
    return {};
  }
  if (errno == EEXIST) {
    fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);  // no truncation: the run may never get there
    if (fd >= 0) {
      ::close(fd);
      return {};
    }
  }
  // errno belongs to the open that failed last: the first for a missing folder, the second for an
  // existing file that may not be written.
  return std::strerror(errno);
}

bool Screenshot::SaveFramebuffer(const std::filesystem::path& file, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows follow each other without padding, as the stride of width * 4 in WritePng expects.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) return false;
  return WritePng(file, width, height, pixels);
}

bool Screenshot::WritePng(const std::filesystem::path& file, int width, int height,
                          std::span<const std::uint8_t> rgba) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  if (width <= 0 || height <= 0 || rgba.size() < stride * static_cast<std::size_t>(height)) return false;
  // A screenshot is opaque whatever the framebuffer's alpha holds.
  std::vector<std::uint8_t> flipped(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // With height 3, output row 0 comes from source row 2.
    const auto* src = rgba.data() + stride * static_cast<std::size_t>(height - 1 - y);
    auto* dst = flipped.data() + stride * static_cast<std::size_t>(y);
    for (std::size_t i = 0; i < stride; i += 4) {
      dst[i] = src[i];
      dst[i + 1] = src[i + 1];
      dst[i + 2] = src[i + 2];
      dst[i + 3] = 255;
    }
  }
  return stbi_write_png(file.string().c_str(), width, height, 4, flipped.data(), static_cast<int>(stride)) != 0;
}

}  // namespace cuberun
