#pragma once
// The layering rule, checked on the include lines of a source tree: a file may include
// only its own layer and the layers below it (Engine < Platform < Nimbo < Scripts <
// Content < App), no layer file includes test or benchmark code, and the folders of one
// layer (Engine/Core, Engine/Storage, ...) do not include each other round in a cycle.
// Tests and benchmarks themselves stand outside the layers: a test may build a whole scene.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace layering {

// One known cycle the lead has accepted for now: the folders it may span.
struct KnownCycle {
  std::set<std::string> folders;
  int line = 0;  // in the allow-list file
};

// Reads "Folder/A Folder/B ..." lines; '#' starts a comment. A malformed line (fewer than
// two folders, or folders of different layers) is an error in `errors`.
std::vector<KnownCycle> ParseKnownCycles(const std::string& text, std::vector<std::string>& errors);

struct Report {
  std::vector<std::string> violations;  // each a line for the reader, sorted
  std::vector<std::string> notes;       // allow-list entries that no longer match a cycle
  int filesScanned = 0;
  bool ok() const { return violations.empty(); }
};

// Scans every C++ source and header under root's layer folders.
Report Check(const std::filesystem::path& root, const std::vector<KnownCycle>& known);

}  // namespace layering
