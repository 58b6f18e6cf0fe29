#pragma once
// The game's screen interface for the merge and upgrade sections: the one way panels open and
// close, the counters, the start-run button, the gun display, the combo words and the
// new-cube, smallest-cube and new-gun panels.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/MemberConnection.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace engine
class CanvasManager;
class Gun;
class Panel;

class UIManager : public engine::Behaviour, public SceneSingleton<UIManager> {
 public:
  // Scene switches of the capacity and infinite-cube offers and of the rate-us panel.
  bool isOpenCapacityOffer = false;
  bool isOpenInfiniteCubeOffer = false;
  bool isOpenRateUsPanel = false;
  // Reward list items: a cube picture with one label for the count.
  engine::Ref<engine::GameObject> giftCubeUIObjPrefab;
  engine::Ref<engine::GameObject> giftRainbowCubeUIObjPrefab;
  engine::Ref<engine::GameObject> giftBombCubeUIObjPrefab;
  // The floating combo text: the praise word's label first, the combo count's second.
  engine::Ref<engine::GameObject> comboTextObjPrefab;

  // Taken from the canvases when the scene starts.
  engine::Ref<CanvasManager> canvasManager;
  engine::Ref<engine::GameObject> gunManagerUIObjects;
  engine::Ref<engine::Text> gunLevelText;
  engine::Ref<engine::Slider> gunLevelSlider;
  engine::Ref<engine::Button> rainbowCubeButton;
  engine::Ref<engine::Text> rainbowCubeCountText;
  engine::Ref<engine::Image> rainbowButtonCubeIcon;
  engine::Ref<engine::Button> bombCubeButton;
  engine::Ref<engine::Text> bombCubeCountText;
  engine::Ref<engine::Image> bombButtonCubeIcon;
  engine::Ref<engine::GameObject> fadePanel;
  engine::Ref<engine::Button> startRunButton;
  engine::Ref<engine::GameObject> cubeCountUIObj;
  engine::Ref<engine::Text> cubeCountText;
  engine::Ref<engine::Image> transitionBlackPanel;
  bool canMakeHitEffect = true;
  engine::Ref<engine::Button> newCubeGetRewardButton;
  engine::Ref<engine::Button> newCubeNoThanksButton;
  engine::Ref<engine::GameObject> newCubeRewardContent;
  // What the open new-cube panel offers, from its roll until it is granted.
  int newCubePanelRainbowCubeRewardCount = 0;
  int newCubePanelBombCubeRewardCount = 0;
  engine::Ref<engine::Button> capacityOfferGetRewardButton;
  engine::Ref<engine::Button> capacityOfferNoThanksButton;
  // Carried from the saved progress and handed back to it when it saves.
  bool canOpenDoubleGunSideButton = false;
  bool canOpenCapacitySideButton = false;
  bool canOpenInfiniteCubeSideButton = false;
  engine::Ref<engine::Button> successPanelGetRewardButton;
  engine::Ref<engine::Button> successPanelNoThanksButton;
  engine::Ref<engine::GameObject> successPanelContent;
  std::vector<std::string> comboTextList;
  std::vector<std::string> greetingTextList;

  UIManager();
  UIManager(const UIManager&) = default;
  ~UIManager() override = default;

  // The scale a panel opens to and closes from, remembered the first time it is asked for.
  engine::Vector3 GetUIPanelRestScale(engine::GameObject& obj);
  void OpenUIObj(engine::GameObject* obj, bool withFadePanel, engine::Button* noThanksButton = nullptr);
  void CloseUIObj(engine::GameObject* obj, bool withFadePanel, std::function<void()> onComplete = {});
  // Grants at once: no advertisement is shown for a reward.
  void RequestReward(const std::function<void(bool)>& rewardedCallback, std::string_view placementName);
  void MakeTransitionEffect();

  void UpdateCubeCountUI(int count, bool isIncreasing);
  void UpdateRainbowCountUI(int count);
  void UpdateBombCountUI(int count);
  void UpdateGunLevelUI(int level, float progress);
  void SetActiveStartRunButton(bool active);
  void SetActiveGunManagerUIObjects(bool active);
  void AddListenerStartRunButton(std::function<void()> func);
  // The rainbow, bomb, boost and upgrade buttons at the end of the merge section.
  void CloseSpecialCubeButtons();
  void CreateComboTextObj(engine::Vector3 cubePos, int n);

  void OpenNewCubeUIObj(const std::string& cubeLevelString, engine::Color color, int highestOpenedCubeLevel);
  void SetNewCubePanelRewards();
  void GetNewCubePanelRewardWithAd();
  void GetNewCubePanelReward(bool isSuccess);
  void OpenMinOpenedCubeLevelPanel();
  void OpenNewGunPanel(const Gun* oldHighestOpenedGun, const Gun* newHighestOpenedGun);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void TakeCanvasReferences();
  // Listeners of a panel button are replaced, never added to, so opening a panel twice never
  // doubles an action.
  static void Rewire(const engine::Ref<engine::Button>& button, std::function<void()> action);
  engine::Routine IEActivateLater(engine::Ref<engine::GameObject> obj, float delay);
  engine::Routine IEOpenMinPanel();
  engine::Routine IETransition();
  engine::Routine IEResetHitEffect();
  void UpdateSpecialCountUI(engine::Text* label, engine::Button* button, engine::Image* icon, int count);
  // One item of a reward list: a copy of `templ` labelled with `count`, at `slot` of a row of
  // `slots` centred under `content`.
  static void AddRewardItem(engine::GameObject* content, const engine::GameObject* templ, int count, int slot,
                            int slots);
  static Panel* PanelOf(const engine::Ref<engine::GameObject>& panelObj);

  std::unordered_map<const engine::GameObject*, engine::Vector3> _uiPanelRestScales;
  // The open objects that dim the screen: the dimmer goes only with the last of them, so
  // closing one of two open offers leaves the other dimmed.
  std::vector<engine::Ref<engine::GameObject>> _fadeHolders;
  void ReleaseFade(const engine::GameObject* obj);

  // ---- The rate-us panel (UIManagerRateUs.cpp) ----
 public:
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

  // ---- The reward offers and the level-success panel (UIManagerOffers.cpp) ----
 public:
  // At the start of the runner section: every cube box offers four stars instead of three.
  void OpenCapacityUI();
  void GetCapacityRewardWithAd();
  void GetCapacityReward(bool isSuccess);
  // At the first tap of the run.
  void CloseSideButtons();
  // At the start of the merge section: a countdown, then cubes without limit for a while.
  void OpenInfiniteCubeBoostUI();
  void GetInfiniteCubeRewardWithAd();
  void GetInfiniteCubeReward(bool isSuccess);
  // Every frame of the boost, with the seconds left.
  void UpdateInfinitiCubeBoostTimerUI(float time, bool isTimeOver);
  // The level was won: the success panel lists the cubes carried out and offers to double them.
  void OnOpenSuccessPanel();
  void GetRewardLevelSuccessWithAd();
  void GetRewardLevelSuccess(bool isSuccess);
  // To the next level, through the rate-us panel when one waits.
  void HandleSuccessPanelContinue();

 private:
  // The three offers on the section controller's events, from Start.
  void ConnectOffers();
  engine::Routine IEInfiniteCubeCountdown();
  engine::MemberConnection<> _capacityOnRunSection;
  engine::MemberConnection<> _sideButtonsOnStartRun;
  engine::MemberConnection<> _infiniteCubeOnMergeSection;
  // The success panel is left once: its second press (or a press of the other button on the
  // way out) neither doubles again nor continues again.
  bool _successPanelLeft = false;
  // ---- end of the offers ----
};
