#pragma once
// Level numbering and sequencing of one level scene: scenes 1..55 in build order, then an
// endless run of randomly drawn scenes that never repeats one of the last four left.
#include <array>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class Text;
}

class LevelManager : public engine::Behaviour, public SceneSingleton<LevelManager> {
 public:
  static constexpr int kLastLevelScene = 55;
  // Endless mode draws from the build indices 0..kCandidateCount-1.
  static constexpr int kCandidateCount = 53;
  static constexpr int kFirstDrawPosition = 5;

  bool inProgressionNextLevel = false;
  engine::Ref<engine::Text> currentText;
  engine::Ref<engine::GameObject> loadingScreenObj;
  engine::Ref<engine::GameObject> loadingBar;
  int levelNumber = 0;
  int isLastLevel = 0;
  int extraLevelCount = 0;
  std::vector<int> levelIndexList;
  std::array<int, 4> levelIndexLast4{};

  LevelManager() = default;
  LevelManager(const LevelManager&) = default;
  ~LevelManager() override = default;

  void NextLevel();
  void Restart();
  void LoadScene(int levelIndex);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine IENextLevel();
  engine::Routine IELoadScene(int levelIndex);
};
