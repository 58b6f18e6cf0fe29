#pragma once
// The game's screen interface for the merge and upgrade sections: the one way panels open and
// close, the counters, the start-run button, the gun display, the combo words and the
// new-cube, smallest-cube and new-gun panels.
#include <functional>
#include <string>
#include <unordered_map>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/MemberConnection.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class Gun;

class UIManager : public engine::Behaviour, public SceneSingleton<UIManager> {
 public:
  engine::Ref<engine::GameObject> comboTextObjPrefab;
  bool canMakeHitEffect = true;
  int newCubeRewardRainbowCount = 0;
  int newCubeRewardBombCount = 0;
  // Carried from the saved progress and handed back to it when it saves.
  bool canOpenDoubleGunSideButton = false;
  bool canOpenCapacitySideButton = false;
  bool canOpenInfiniteCubeSideButton = false;

  UIManager() = default;
  UIManager(const UIManager&) = default;
  ~UIManager() override = default;

  // The scale a panel opens to and closes from, remembered the first time it is asked for.
  engine::Vector3 GetUIPanelRestScale(engine::GameObject& obj);
  void OpenUIObj(engine::GameObject* obj, bool withFadePanel, engine::GameObject* declineButton = nullptr);
  void CloseUIObj(engine::GameObject* obj, bool withFadePanel, std::function<void()> onComplete = {});
  // Grants at once: no advertisement is shown for a reward.
  void RequestReward(const std::function<void(bool)>& rewardedCallback, std::string_view placementName);
  void MakeTransitionEffect();

  void UpdateCubeCountUI(int count, bool isIncreasing);
  void UpdateRainbowCountUI(int count);
  void UpdateBombCountUI(int count);
  void UpdateGunLevelUI(int level, float progress);
  void UpdateInfinitiCubeBoostTimerUI(float time, bool isFinished);
  void SetActiveStartRunButton(bool active);
  void SetActiveGunManagerUIObjects(bool active);
  void AddListenerStartRunButton(std::function<void()> func);
  // The rainbow, bomb and boost buttons at the end of the merge section.
  void CloseSpecialCubeButtons();
  void CreateComboTextObj(engine::Vector3 cubePos, int n);

  void OpenNewCubeUIObj(const std::string& label, engine::Color color, int level);
  void SetNewCubePanelRewards();
  void GetNewCubePanelRewardWithAd();
  void GetNewCubePanelReward(bool isSuccess);
  void OpenMinOpenedCubeLevelPanel();
  void OpenNewGunPanel(const Gun* oldGun, const Gun* newGun);

  void Start() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine IEActivateLater(engine::Ref<engine::GameObject> obj, float delay);
  engine::Routine IEOpenMinPanel();
  engine::Routine IETransition();
  engine::Routine IEResetHitEffect();
  void UpdateSpecialCountUI(engine::Text* label, engine::Button* button, engine::GameObject* icon, int count);

  std::unordered_map<const engine::GameObject*, engine::Vector3> restScales_;

  // ---- The rate-us panel (UIManagerRateUs.cpp) ----
 public:
  bool isOpenRateUsPanel = false;
  // 0 is the first star.
  int lastPressedRateStarIndex = 0;
  // The star objects, first star first; each one's first child is its filled picture.
  std::vector<engine::Ref<engine::GameObject>> _rateUsPanelStarsList;
  // Shown when the player leaves the success panel.
  bool _pendingRateUsPanel = false;
  // Run once when the panel goes away (after a success: the next level).
  std::function<void()> _onRateUsDismissed;

  // On the level end: after a win the panel waits for the success panel, after a loss it
  // shows at once.
  void OpenRateUsPanel();
  void ShowRateUsPanel();
  void OnRateUsDismissed();
  void ResetRateUsPanelVisualState();
  void SetupRateUsStarListeners();
  void SetupRateUsPanelButtons();
  void FillStar(int index, const std::vector<engine::Ref<engine::GameObject>>& stars);
  void RateGame();

 private:
  // OpenRateUsPanel on GameManager::onLevelFinished, from Start.
  void ConnectRateUsPanel();
  engine::Routine IERateGame();
  engine::MemberConnection<> _rateUsLevelFinished;
  // ---- end of the rate-us panel ----
};
