#pragma once
// Whole-file reads and crash-safe whole-file writes (temp file, fsync, rename).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileUtil {
 public:
  // nullopt if the file is missing or unreadable.
  static std::optional<std::string> ReadText(const std::filesystem::path& path);
  static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);

  // Readers see either the old file or the complete new one, never a part. False (and
  // logged) on failure, leaving the old file untouched.
  static bool WriteTextAtomic(const std::filesystem::path& path, std::string_view text);
  static bool WriteBytesAtomic(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);
};

}  // namespace engine
