/*
 * Pins the cube labels, both as the whole list from Build and one at a time through Label.
 */
#include "Scripts/Utils/CubeNumberTable.h"

#include <gtest/gtest.h>

namespace {

TEST(CubeNumberTableTest, HoldsTheFiftyLabelsInOrder) {
  // Each entry doubles the one before; suffixes start only after 8192, and 1G follows 512T.
  const std::vector<std::string> expected = {
      "2",    "4",    "8",    "16",   "32",   "64",   "128",  "256",  "512",  "1024",
      "2048", "4096", "8192", "16K",  "32K",  "64K",  "128K", "256K", "512K", "1M",
      "2M",   "4M",   "8M",   "16M",  "32M",  "64M",  "128M", "256M", "512M", "1B",
      "2B",   "4B",   "8B",   "16B",  "32B",  "64B",  "128B", "256B", "512B", "1T",
      "2T",   "4T",   "8T",   "16T",  "32T",  "64T",  "128T", "256T", "512T", "1G"};
  EXPECT_EQ(CubeNumberTable::Build(), expected);
}

// Levels count from 1, so level 14 is list entry 13; 0 and 51 fall outside and give empty text.
TEST(CubeNumberTableTest, LabelOfLevel) {
  EXPECT_EQ(CubeNumberTable::Label(1), "2");
  EXPECT_EQ(CubeNumberTable::Label(13), "8192");
  EXPECT_EQ(CubeNumberTable::Label(14), "16K");
  EXPECT_EQ(CubeNumberTable::Label(50), "1G");
  EXPECT_EQ(CubeNumberTable::Label(0), "");
  EXPECT_EQ(CubeNumberTable::Label(51), "");
}

}  // namespace
