// The layer check on small planted trees: a clean tree passes, each kind of fault is
// reported with the line a reader acts on, and the list of known cycles lets through only
// the cycles it names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/Layering/LayerCheck.h"
#include "tests/Support/TempFolder.h"

namespace layering {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // path, contents

// A tree that keeps the rule: includes run down the layers, within a folder, to library
// headers, and one only in a comment.
const Files kCleanTree = {
    {"Engine/Core/Object.h", "#pragma once\n#include <vector>\n"},
    {"Engine/Core/Object.cpp", "#include \"Engine/Core/Object.h\"\n#include \"Object.h\"\n"},
    {"Engine/Storage/Store.h", "#include \"Engine/Core/Object.h\"\n"},
    {"Nimbo/Core/NBCore.h", "  #  include \"Engine/Storage/Store.h\"\n"},
    {"Scripts/Flow/GameManager.h", "#include \"Nimbo/Core/NBCore.h\"\n// #include \"App/cuberun/Main.h\"\n"},
    {"Content/Scenes/Level.cpp", "#include <Scripts/Flow/GameManager.h>\n"},
    {"App/cuberun/Main.cpp", "#include \"Content/Scenes/Level.cpp\"\n#include \"Engine/Core/Object.h\"\n"},
    {"tests/Engine/ObjectTest.cpp", "#include \"App/cuberun/Main.cpp\"\n"},
    {"Engine/Core/notes.txt", "#include \"App/cuberun/Main.cpp\"\n"},
};

// A planted source tree in a fresh temporary folder.
class Tree {
 public:
  explicit Tree(const Files& files) { Write(files); }
  void Write(const Files& files) {
    for (const auto& [path, text] : files) {
      const auto file = folder_ / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << text;
    }
  }
  Report Run(const std::string& knownCycles = {}) const {
    std::vector<std::string> errors;
    const auto known = ParseKnownCycles(knownCycles, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return Check(folder_.path(), known);
  }

 private:
  test_support::TempFolder folder_;
};

TEST(LayerCheckTest, ATreeThatKeepsTheLayeringPasses) {
  const Report r = Tree(kCleanTree).Run();
  EXPECT_TRUE(r.ok()) << r.violations.front();
  EXPECT_EQ(r.filesScanned, 7);  // the layer sources; neither tests/ nor the text file
  EXPECT_TRUE(r.notes.empty());
}

TEST(LayerCheckTest, EachPlantedFaultIsReportedWithTheFilesToMend) {
  struct Case {
    const char* what;
    Files planted;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"upward include",
       {{"Engine/Core/Object.cpp", "#include \"Scripts/Flow/GameManager.h\"\n"}},
       {"Engine/Core/Object.cpp: includes Scripts/Flow/GameManager.h (layer Scripts above Engine)"}},
      {"upward include in angle brackets, one layer up",
       {{"Scripts/Flow/Extra.h", "#include <Content/Scenes/Level.cpp>\n"}},
       {"Scripts/Flow/Extra.h: includes Content/Scenes/Level.cpp (layer Content above Scripts)"}},
      {"upward include by a relative path",
       {{"Nimbo/Core/NBCore.cpp", "#include \"../../Scripts/Flow/GameManager.h\"\n"}},
       {"Nimbo/Core/NBCore.cpp: includes Scripts/Flow/GameManager.h (layer Scripts above Nimbo)"}},
      {"a layer file that includes test code",
       {{"Engine/Storage/Store.cpp", "#include \"tests/Support/TempFolder.h\"\n"}},
       {"Engine/Storage/Store.cpp: includes tests/Support/TempFolder.h (test code, outside the layers)"}},
      {"two folders that include each other",
       {{"Engine/Core/Engine.cpp", "#include \"Engine/Storage/Store.h\"\n"}},
       {"folders Engine/Core and Engine/Storage include each other: Engine/Core/Engine.cpp, "
        "Engine/Storage/Store.h"}},
      {"a cycle through three folders",
       {{"Engine/Net/Http.h", "#include \"Engine/Storage/Store.h\"\n"},
        {"Engine/Core/Clock.h", "#include \"Engine/Net/Http.h\"\n"}},
       {"folders Engine/Core, Engine/Net and Engine/Storage include each other: Engine/Core/Clock.h, "
        "Engine/Net/Http.h, Engine/Storage/Store.h"}},
      {"a file at the top of a layer in a cycle with a folder",
       {{"Scripts/PanelManager.h", "#include \"Scripts/Flow/GameManager.h\"\n"},
        {"Scripts/Flow/Panels.h", "#include \"Scripts/PanelManager.h\"\n"}},
       {"folders Scripts and Scripts/Flow include each other: Scripts/Flow/Panels.h, Scripts/PanelManager.h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree(kCleanTree);
    tree.Write(c.planted);
    EXPECT_EQ(tree.Run().violations, c.expected);
  }
}

TEST(LayerCheckTest, KnownCyclesPassOnlyWithinTheFoldersTheyName) {
  Tree tree(kCleanTree);
  tree.Write({{"Engine/Core/Engine.cpp", "#include \"Engine/Storage/Store.h\"\n"}});
  EXPECT_TRUE(tree.Run("# being taken apart\nEngine/Core Engine/Storage  # the frame loop\n").ok());

  // The cycle grows to a third folder: no longer the one on the list.
  tree.Write({{"Engine/Net/Http.h", "#include \"Engine/Core/Object.h\"\n"},
         {"Engine/Storage/Upload.h", "#include \"Engine/Net/Http.h\"\n"}});
  const Report grown = tree.Run("Engine/Core Engine/Storage\n");
  ASSERT_EQ(grown.violations.size(), 1u);
  EXPECT_TRUE(grown.notes.empty());  // the line is not gone, only too small
  EXPECT_EQ(grown.violations[0].rfind("folders Engine/Core, Engine/Net and Engine/Storage include each other", 0), 0u)
      << grown.violations[0];

  // A line whose cycle has gone passes with a note, so the lead can empty the list.
  const Report stale = tree.Run("Engine/Core Engine/Net Engine/Storage\nNimbo/Core Nimbo/Tools\n");
  EXPECT_TRUE(stale.ok());
  EXPECT_EQ(stale.notes,
            std::vector<std::string>{"known cycle of line 2 (Nimbo/Core, Nimbo/Tools) is gone: remove it from the list"});
}

TEST(KnownCyclesTest, LinesThatCannotNameACycleAreErrors) {
  const struct {
    const char* line;
    bool valid;
  } cases[] = {
      {"Engine/Core Engine/Storage", true},
      {"Engine/Core", false},                 // one folder is no cycle
      {"Engine/Core Nimbo/Core", false},      // a cycle across layers is an upward include
      {"Tools/A Tools/B", false},             // not a layer
      {"   # only a comment", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    ParseKnownCycles(c.line, errors);
    EXPECT_EQ(errors.empty(), c.valid) << c.line;
  }
}

}  // namespace
}  // namespace layering
