/*
 * Reads the include lines of a source tree and turns them into violations and notes. Check walks
 * the layer folders, resolves each include to a path from the root and judges it by its first
 * component: test code or a higher layer is reported at once, while an include between two folders
 * of one layer becomes an edge in that layer's FolderGraph. The graphs are searched for cycles
 * only after the whole scan, since a cycle may be closed by the last file read. A cycle passes
 * when a single entry from ParseKnownCycles holds all its folders.
 */
#include "tests/Layering/LayerCheck.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string_view>
#include <system_error>

namespace layering {
namespace {

namespace fs = std::filesystem;

// Lowest first: a layer may include its own rank and below.
constexpr std::array<std::string_view, 6> kLayers = {"Engine", "Platform", "Nimbo", "Scripts", "Content", "App"};
// Check tests these names before it asks for a rank: Rank gives -1 for them, and they would be
// skipped like library headers.
constexpr std::array<std::string_view, 2> kOutside = {"tests", "bench"};
constexpr std::array<std::string_view, 8> kSourceExtensions = {".h", ".hh", ".hpp", ".inl", ".ipp", ".cpp", ".cc", ".cxx"};

// The position in kLayers is the rank, so Engine is 0 and App is 5, and reordering the array
// changes the rule. A name that is not a layer gives -1, which callers must test before they
// compare ranks.
int Rank(std::string_view top) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), top);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

// Without a slash, find gives npos and substr returns the whole text, so "vector" stays "vector".
std::string FirstComponent(const std::string& path) { return path.substr(0, path.find('/')); }

// The second-level folder ("Engine/Core"), or the layer itself for a file at its top.
std::string FolderOf(const std::string& path) {
  // "Engine/Core/Object.h" gives "Engine/Core"; "Scripts/PanelManager.h" has no second slash and
  // gives "Scripts".
  const auto first = path.find('/');
  if (first == std::string::npos) return path;
  const auto second = path.find('/', first + 1);
  return second == std::string::npos ? path.substr(0, first) : path.substr(0, second);
}

bool IsSource(const fs::path& file) {
  const std::string ext = file.extension().string();
  return std::find(kSourceExtensions.begin(), kSourceExtensions.end(), ext) != kSourceExtensions.end();
}

// What an include names, as a path from the root: a quoted include found beside the file
// is taken from there; anything else is read as written from the root (the include path
// every target uses).
std::string Resolve(const fs::path& root, const fs::path& file, bool quoted, const std::string& written) {
  if (quoted) {
    std::error_code ec;
    // From Nimbo/Core, "../../Scripts/Flow/GameManager.h" folds to Scripts/Flow/GameManager.h
    // under the root, so a relative path cannot hide an upward include.
    const fs::path beside = (file.parent_path() / written).lexically_normal();
    if (fs::is_regular_file(beside, ec)) {
      const fs::path rel = beside.lexically_relative(root);
      // A file found outside the root gives a path that starts with "..", which names no layer;
      // the include is then read as written.
      if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
  }
  return fs::path(written).lexically_normal().generic_string();
}

std::string JoinFolders(const std::vector<std::string>& folders) {
  std::string out;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Only the last folder is joined with "and": three folders read "A, B and C", two read "A and
    // B".
    if (i > 0) out += i + 1 == folders.size() ? " and " : ", ";
    out += folders[i];
  }
  return out;
}

template <class Range>
std::string JoinComma(const Range& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Folders of one layer as a graph; its strongly connected parts of two or more folders
// are the cycles (Tarjan's algorithm).
class FolderGraph {
 public:
  void AddEdge(const std::string& from, const std::string& to, const std::string& file) {
    edges_[from][to].insert(file);
    // Gives a folder that is only ever included a node of its own, so the lookup in Visit finds an
    // entry and does not add one while Cycles is walking the map.
    edges_[to];
  }

  // Add every edge before the first call: visited folders stay in index_ and are not walked again.
  // Both sorts make the result independent of the order in which Visit closes the parts.
  std::vector<std::vector<std::string>> Cycles() {
    for (const auto& [node, _] : edges_)
      if (!index_.contains(node)) Visit(node);
    for (auto& c : cycles_) std::sort(c.begin(), c.end());
    std::sort(cycles_.begin(), cycles_.end());
    return cycles_;
  }

  // The files whose includes run between folders of the cycle.
  std::set<std::string> FilesWithin(const std::vector<std::string>& cycle) const {
    std::set<std::string> files;
    for (const std::string& from : cycle) {
      // Edges that leave the cycle are passed over, so only the files that hold it together are
      // named, each once.
      for (const auto& [to, which] : edges_.at(from))
        if (std::find(cycle.begin(), cycle.end(), to) != cycle.end()) files.insert(which.begin(), which.end());
    }
    return files;
  }

 private:
  void Visit(const std::string& node) {
    // index_ is the order of the first visit; low_ sinks to the smallest index found to be
    // reachable among folders still on the stack.
    index_[node] = low_[node] = next_++;
    stack_.push_back(node);
    onStack_.insert(node);
    for (const auto& [to, _] : edges_[node]) {
      if (!index_.contains(to)) {
        Visit(to);
        low_[node] = std::min(low_[node], low_[to]);
      } else if (onStack_.contains(to)) {
        // A visited folder that has left the stack belongs to a finished part and cannot lead back
        // here, so its index must not lower this one.
        low_[node] = std::min(low_[node], index_[to]);
      }
    }
    // Only the first visited folder of a part keeps low equal to index. For Core -> Net -> Storage
    // -> Core the indexes are 0, 1, 2; Storage gets low 0 from Core and hands it to Net, so both
    // return here and Core pops all three.
    if (low_[node] != index_[node]) return;
    std::vector<std::string> part;
    std::string top;
    do {
      top = stack_.back();
      stack_.pop_back();
      onStack_.erase(top);
      part.push_back(top);
    } while (top != node);
    if (part.size() > 1) cycles_.push_back(std::move(part));
  }

  std::map<std::string, std::map<std::string, std::set<std::string>>> edges_;
  std::map<std::string, int> index_, low_;
  std::vector<std::string> stack_;
  std::set<std::string> onStack_;
  std::vector<std::vector<std::string>> cycles_;
  int next_ = 0;
};

}  // namespace

std::vector<KnownCycle> ParseKnownCycles(const std::string& text, std::vector<std::string>& errors) {
  std::vector<KnownCycle> known;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // The comment goes before the split into words, so a line with nothing else is skipped without
    // an error. It has been counted already, which keeps the reported numbers true to the text.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    KnownCycle entry{{}, lineNumber};
    for (std::string folder; words >> folder;) entry.folders.insert(folder);
    if (entry.folders.empty()) continue;
    std::set<std::string> layers;
    for (const std::string& f : entry.folders) layers.insert(FirstComponent(f));
    // A folder written twice counts once in the set, so "Engine/Core Engine/Core" is refused.
    // "Tools/A Tools/B" agrees on one first component but fails on its rank of -1.
    if (entry.folders.size() < 2 || layers.size() != 1 || Rank(*layers.begin()) < 0) {
      errors.push_back("line " + std::to_string(lineNumber) +
                       ": a known cycle names two or more folders of one layer");
      continue;
    }
    known.push_back(std::move(entry));
  }
  return known;
}

Report Check(const fs::path& rootIn, const std::vector<KnownCycle>& known) {
  Report report;
  const fs::path root = fs::absolute(rootIn).lexically_normal();
  // Group 1 is the opening quote or bracket, group 2 the written path. The anchor allows only
  // blanks before '#', so an include behind "//" does not match.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::map<std::string, FolderGraph> graphs;  // by layer

  for (std::string_view layer : kLayers) {
    const fs::path dir = root / layer;
    std::error_code ec;
    // A layer without a folder is passed over; if none exists, filesScanned stays 0 and main exits
    // with 1.
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && IsSource(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      ++report.filesScanned;
      const std::string rel = file.lexically_relative(root).generic_string();
      std::ifstream in(file);
      for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string target = Resolve(root, file, m[1] == "\"", m[2]);
        const std::string top = FirstComponent(target);
        if (std::find(kOutside.begin(), kOutside.end(), top) != kOutside.end()) {
          report.violations.push_back(rel + ": includes " + target + " (test code, outside the layers)");
          continue;
        }
        const int rank = Rank(top);
        if (rank < 0) continue;  // a library header
        if (rank > Rank(layer)) {
          report.violations.push_back(rel + ": includes " + target + " (layer " + top + " above " +
                                      std::string(layer) + ")");
        } else if (rank == Rank(layer) && FolderOf(rel) != FolderOf(target)) {
          graphs[std::string(layer)].AddEdge(FolderOf(rel), FolderOf(target), rel);
        }
      }
    }
  }

  std::vector<bool> used(known.size(), false);
  for (auto& [layer, graph] : graphs) {
    for (const std::vector<std::string>& cycle : graph.Cycles()) {
      // One entry must hold the whole cycle; two entries that cover it only together do not allow
      // it. An entry may name more folders than the cycle has.
      const auto allowed = std::find_if(known.begin(), known.end(), [&](const KnownCycle& k) {
        return std::all_of(cycle.begin(), cycle.end(), [&](const std::string& f) { return k.folders.contains(f); });
      });
      // An entry that meets a cycle is still of use, even when the cycle outgrew it.
      for (std::size_t i = 0; i < known.size(); ++i) {
        used[i] = used[i] || std::any_of(cycle.begin(), cycle.end(),
                                         [&](const std::string& f) { return known[i].folders.contains(f); });
      }
      if (allowed != known.end()) continue;
      report.violations.push_back("folders " + JoinFolders(cycle) + " include each other: " +
                                  JoinComma(graph.FilesWithin(cycle)));
    }
  }
  // Stale entries become notes, which ok() does not look at, so they do not fail the check.
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (used[i]) continue;
    report.notes.push_back("known cycle of line " + std::to_string(known[i].line) + " (" +
                           JoinComma(known[i].folders) + ") is gone: remove it from the list");
  }
  std::sort(report.violations.begin(), report.violations.end());
  return report;
}

}  // namespace layering
