#pragma once
// The labels on the faces of the numbered cubes: level n shows 2^n ("2" ... "8192", then
// "16K" ... "1G"). Every cube copies the table into its own list when it is created.
#include <string>
#include <vector>

class CubeNumberTable {
 public:
  static constexpr int kLevelCount = 50;

  // The 50 labels, level 1 at index 0.
  static std::vector<std::string> Build();
  // The label of a cube of level 1..50; empty for any other level.
  static std::string Label(int level);
};
