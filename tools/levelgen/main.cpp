// cuberun-levelgen: writes the generated level files (levels 4 to 55).
//   cuberun-levelgen [--out FOLDER]     default: Content/Levels under the current folder
#include <cstring>
#include <filesystem>
#include <iostream>

#include "tools/levelgen/LevelGenerator.h"

int main(int argc, char** argv) {
  std::filesystem::path out = "Content/Levels";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::cerr << "usage: cuberun-levelgen [--out FOLDER]\n";
      return 2;
    }
  }
  if (!levelgen::WriteLevels(out)) return 1;
  std::cout << "levels " << levelgen::kFirstGeneratedLevel << " to " << levelgen::kLastGeneratedLevel
            << " written to " << out.string() << "\n";
  return 0;
}
