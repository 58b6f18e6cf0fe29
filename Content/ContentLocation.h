#pragma once
// Where the game's content (level files and settings assets) lies at run time. Nothing is
// compiled in: the game is given a folder (--content) or looks beside its executable, then
// under the install prefix it was installed to, then one folder up (the build tree, and a
// folder unpacked as bin/ + Content/). So a copied or installed binary works with its
// content, and one without content can say so once instead of failing level by level.
#include <filesystem>
#include <optional>
#include <vector>

class ContentLocation {
 public:
  // The folders searched for a program at `executable`, in search order.
  static std::vector<std::filesystem::path> Candidates(const std::filesystem::path& executable);
  // `folder` holds the level files and the settings assets.
  static bool HoldsContent(const std::filesystem::path& folder);
  // A non-empty `given` folder when it holds content (nothing else is tried: an explicit
  // choice that is wrong must not be papered over), else the first candidate that does.
  static std::optional<std::filesystem::path> Find(const std::filesystem::path& given,
                                                   const std::filesystem::path& executable);
  // This process's program file.
  static std::filesystem::path RunningExecutable();

  // Makes `folder` this process's content folder.
  static void Use(std::filesystem::path folder);
  // The folder given to Use, else the one found for the running executable (found once);
  // an empty path when there is none.
  static std::filesystem::path Directory();
};
