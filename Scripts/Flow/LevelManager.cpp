/*
 * Numbers the running level, remembers it for the next start and picks the scene that follows.
 * Awake stores the active build index and reads back the progress keys; NextLevel updates the
 * history and either steps to the next index or draws one at random. The keys written there are
 * what the next scene's Awake reads, so the two must agree on their meaning.
 */
#include "Scripts/Flow/LevelManager.h"

#include <algorithm>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/UI/Text.h"
#include "Scripts/Progress/SavedKeys.h"

void LevelManager::OnEnable() { Claim(); }

void LevelManager::OnDestroy() { Release(); }

void LevelManager::Awake() {
  using namespace SavedKeys;
  const int b = engine::SceneManager::GetActiveSceneBuildIndex();
  if (b != 0) Write(LEVELID, b);
  // Any index but 0 was just written, so this redirect serves scene 0 with a saved level.
  if (b != Read(LEVELID)) {
    engine::Log::Info("Loadİkinci Kısım");
    engine::SceneManager::LoadScene(Read(LEVELID));
  }
  // Written before the read below, so scene 55 already counts as endless and shows 55 + 0; after
  // one more level the label shows 56, whichever scene was drawn.
  if (b == kLastLevelScene) Write(SavedKeys::isLastLevel, 1);

  isLastLevel = Read(SavedKeys::isLastLevel);
  extraLevelCount = Read(SavedKeys::extraLevelCount);
  levelNumber = isLastLevel == 1 ? extraLevelCount + kLastLevelScene : b;
  if (currentText) currentText->text = "LEVEL " + std::to_string(levelNumber);
  engine::Log::Info("levelNumber " + std::to_string(levelNumber));

  // A damaged or shortened array must not leave fewer than four entries behind: the shift
  // of NextLevel and the log line below read all four.
  const std::vector<int> saved = SavedKeys::Read(SavedKeys::levelIndexLast4);
  // Missing entries stay 0: a saved 7, 3 becomes 7, 3, 0, 0.
  levelIndexLast4.fill(0);
  std::copy_n(saved.begin(), std::min(saved.size(), levelIndexLast4.size()),
              levelIndexLast4.begin());
  engine::Log::Info("Last4Level " + std::to_string(levelIndexLast4[0]) + " " +
                    std::to_string(levelIndexLast4[1]) + " " +
                    std::to_string(levelIndexLast4[2]) + " " +
                    std::to_string(levelIndexLast4[3]));
}

void LevelManager::NextLevel() {
  // Nothing in this class clears the flag: a second call during the delay would shift the history
  // and raise extraLevelCount twice.
  if (inProgressionNextLevel) return;
  inProgressionNextLevel = true;
  StartCoroutine(IENextLevel());
}

engine::Routine LevelManager::IENextLevel() {
  co_await engine::Wait(0.15f);
  engine::Log::Info("NEXTLEVEL");

  const int b = engine::SceneManager::GetActiveSceneBuildIndex();
  // The newest scene goes first and the oldest drops out: leaving 12 turns 9, 4, 2, 7 into 12, 9,
  // 4, 2.
  std::shift_right(levelIndexLast4.begin(), levelIndexLast4.end(), 1);
  levelIndexLast4[0] = b;

  if (isLastLevel == 1) {
    levelIndexList.clear();
    for (int i = 0; i < kCandidateCount; ++i) levelIndexList.push_back(i);
    for (const int left : levelIndexLast4) {
      // An entry may be absent, such as 55, which lies above the candidates, or a duplicate
      // already erased.
      if (auto it = std::find(levelIndexList.begin(), levelIndexList.end(), left);
          it != levelIndexList.end()) {
        levelIndexList.erase(it);
      }
    }
    const int n = static_cast<int>(levelIndexList.size());
    // At most four of 53 candidates are gone, so n is at least 49. The list stays ascending: with
    // 1 and 2 erased, position 5 holds scene 7.
    const int p = engine::Random::Shared().Range(kFirstDrawPosition, n - 1);
    engine::SceneManager::LoadScene(levelIndexList[p]);
    extraLevelCount += 1;
    SavedKeys::Write(SavedKeys::extraLevelCount, extraLevelCount);
  } else {
    engine::SceneManager::LoadScene(b + 1);
  }
  SavedKeys::Write(SavedKeys::levelIndexLast4, levelIndexLast4);

  // The level event tracker reports the completed levelNumber to the attribution
  // milestones here.
  engine::Log::Info("LevelToken");
}

// Leaves the history and extraLevelCount alone, so a replayed level keeps its number.
void LevelManager::Restart() {
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneBuildIndex());
}

void LevelManager::LoadScene(int levelIndex) { StartCoroutine(IELoadScene(levelIndex)); }

engine::Routine LevelManager::IELoadScene(int levelIndex) {
  auto operation = engine::SceneManager::LoadSceneAsync(levelIndex);
  if (loadingScreenObj) loadingScreenObj->SetActive(true);
  while (operation && !operation->isDone()) co_await engine::NextFrame();
}
