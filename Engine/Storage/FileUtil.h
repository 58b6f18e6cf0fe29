#pragma once
// Whole-file reads and crash-safe whole-file writes (temp file, fsync, rename), and the
// owner-only folders and files of the player's data.
#include <chrono>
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

  // Creates the missing folders of `path` readable by their owner only (0700); folders that
  // exist keep their mode.
  static std::error_code CreatePrivateDirectories(const std::filesystem::path& path);
  // Creates an empty file readable by its owner only (0600) unless something is there.
  static void CreatePrivateFile(const std::filesystem::path& path);

  // Removes the "<name>.tmp-<pid>-<n>" files that killed atomic writes left in `folder`
  // (not below it): those at least `minAge` old whose writer is gone, and any an hour old.
  // Answers how many went.
  static int RemoveStaleTemporaries(const std::filesystem::path& folder,
                                    std::chrono::seconds minAge = std::chrono::seconds(5));
};

}  // namespace engine
