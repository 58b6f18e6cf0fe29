// UIManager's reward offers and the level-success panel: four stars per cube box for good, the
// infinite-cube boost with its countdown, and the doubling of the cubes carried out of a won
// level. Every grant goes through RequestReward.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Log/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/UI/Panel.h"
#include "Scripts/UI/UIManager.h"

namespace {

// Turns section events into offers that share one path: an opening method shows the panel and
// wires its buttons, the accept button goes through RequestReward, and the callback passes a bool
// to the matching grant method, which does nothing on false. The side buttons join that path at
// the request, without opening the panel. The success panel has its own order: OnOpenSuccessPanel
// clears `_successPanelLeft` and fills the list, then either button leads to
// HandleSuccessPanelContinue, which sets the flag and moves on.
constexpr float kDeclineDelay = 2.25f;
// The countdown waits this long on each of "3", "2" and "1" and kGoSeconds on "GO!", so 3 x 1 +
// 0.75 = 3.75 seconds pass before the boost starts.
constexpr float kCountdownStepSeconds = 1.f;
constexpr float kGoSeconds = 0.75f;
constexpr float kCountdownShrink = 0.4f;

CanvasManager* Canvas() { return CanvasManager::Instance(); }

// Four stars is the most a cube box offers; a stored count beyond it is as good as four.
bool CapacityIsFull() {
  const DataManager* data = DataManager::Instance();
  // Without a DataManager the answer is false, so the offer can still open.
  return data != nullptr && data->starCapacityCount >= CubeSpawner::kMaxStars;
}

void Hide(const engine::Ref<engine::Button>& button) {
  if (button) button->gameObject().SetActive(false);
}

void MarkRewardWatched() {
  if (GameManager* game = GameManager::Instance()) game->hasWatchedRewardedAd = true;
}

// Stacks `count` new cubes made from `templ`, each inactive until the stack shows it.
void StackCopies(GeneralControl& control, const Cube* templ, CubeSpawner::CubeType kind, int count) {
  // A null template or a count of zero makes nothing, so callers may pass a failed lookup straight
  // in.
  for (int i = 0; templ != nullptr && i < count; ++i) {
    engine::GameObject* copy = engine::Instantiate(&templ->gameObject());
    copy->SetActive(false);
    control.StackCube(kind, copy->GetComponent<Cube>());
  }
}

}  // namespace

void UIManager::ConnectOffers() {
  // The lambdas hold a bare `this`, so none of these subscriptions may outlive the manager.
  _capacityOnRunSection = GeneralControl::onRunSection.Subscribe([this] { OpenCapacityUI(); });
  _sideButtonsOnStartRun = GeneralControl::onStartRun.Subscribe([this] { CloseSideButtons(); });
  _infiniteCubeOnMergeSection = GeneralControl::onMergeSection.Subscribe([this] { OpenInfiniteCubeBoostUI(); });
}

void UIManager::OpenCapacityUI() {
  // Once the capacity is full, neither the panel nor the side button is offered again.
  if (CapacityIsFull()) return;
  CanvasManager* c = Canvas();
  if (isOpenCapacityOffer && c && c->capacityOfferPanel) {
    engine::GameObject* panel = c->capacityOfferPanel.get();
    OpenUIObj(panel, true, capacityOfferNoThanksButton.get());
    Rewire(capacityOfferGetRewardButton, [this] { GetCapacityRewardWithAd(); });
    // The panel is captured as a Ref and read at the press, not when the listener is made.
    Rewire(capacityOfferNoThanksButton, [this, ref = engine::Ref<engine::GameObject>(panel)] {
      CloseUIObj(ref.get(), true);
      Hide(capacityOfferNoThanksButton);
    });
    // Set before the check below, so the side button appears together with the first panel. On
    // later runs this flag alone brings the button back, even when the scene no longer opens the
    // panel.
    canOpenCapacitySideButton = true;
  }
  if (canOpenCapacitySideButton && c && c->capacitySideButton) {
    Rewire(c->capacitySideButton, [this] { GetCapacityRewardWithAd(); });
    OpenUIObj(&c->capacitySideButton->gameObject(), false);
  }
}

void UIManager::GetCapacityRewardWithAd() {
  // The panel's accept button and the side button both come here, so GetCapacityReward must cope
  // with the panel being open or closed.
  RequestReward([this](bool ok) { GetCapacityReward(ok); }, "CapacityReward");
}

void UIManager::GetCapacityReward(bool isSuccess) {
  if (!isSuccess) return;
  // The count is set, not raised, so granting twice leaves the same value. It has to be stored
  // before the spawners below are refreshed.
  if (DataManager* data = DataManager::Instance()) data->starCapacityCount = CubeSpawner::kMaxStars;
  // The boxes of the track are still put away when the offer is taken at the run's start.
  for (CubeSpawner* spawner : engine::Engine::Current().FindObjectsOfType<CubeSpawner>(true)) {
    spawner->UpdateCubeUpObj(true);
  }
  CanvasManager* c = Canvas();
  // Taken through the side button, the panel is not open: closing it anyway would take away
  // the dimmer of whatever panel is.
  if (c && c->capacityOfferPanel && c->capacityOfferPanel->activeSelf()) CloseUIObj(c->capacityOfferPanel.get(), true);
  // Both buttons go whichever of them was pressed, since neither has anything left to offer.
  Hide(capacityOfferNoThanksButton);
  if (c) Hide(c->capacitySideButton);
  MarkRewardWatched();
}

void UIManager::CloseSideButtons() {
  CanvasManager* c = Canvas();
  // The button is closed only if it is showing; without an offer this run there is nothing to
  // animate away.
  if (c && c->capacitySideButton && c->capacitySideButton->gameObject().activeSelf()) {
    CloseUIObj(&c->capacitySideButton->gameObject(), false);
  }
}

void UIManager::OpenInfiniteCubeBoostUI() {
  engine::Log::Info("OpenInfiniteFunc");
  CanvasManager* c = Canvas();
  if (c == nullptr) return;
  if (isOpenInfiniteCubeOffer && c->infiniteCubeBoostPanel) {
    engine::GameObject* panelObj = c->infiniteCubeBoostPanel.get();
    const Panel* panel = PanelOf(c->infiniteCubeBoostPanel);
    // The decline button may be missing along with the Panel component; the null then travels
    // through the calls below, and Hide skips it.
    const engine::Ref<engine::Button> decline = panel ? panel->noThanksbutton : nullptr;
    OpenUIObj(panelObj, true, decline.get());
    if (panel) Rewire(panel->getRewardButton, [this] { GetInfiniteCubeRewardWithAd(); });
    // `decline` is captured by value, so the press hides the same button that was wired here
    // without asking the Panel again.
    Rewire(decline, [this, decline, ref = engine::Ref<engine::GameObject>(panelObj)] {
      CloseUIObj(ref.get(), true);
      Hide(decline);
    });
    canOpenInfiniteCubeSideButton = true;
    engine::Log::Info("OpenInfiniteFuncCanOpen");
  }
  if (!c->infiniteCubeBoostSideButton) return;
  // As with the capacity offer, having opened the panel once is enough for the side button to show
  // from then on.
  if (canOpenInfiniteCubeSideButton) {
    Rewire(c->infiniteCubeBoostSideButton, [this] { GetInfiniteCubeRewardWithAd(); });
    OpenUIObj(&c->infiniteCubeBoostSideButton->gameObject(), false);
  } else {
    // A button the scene left active would otherwise show before the offer was ever made.
    Hide(c->infiniteCubeBoostSideButton);
  }
}

void UIManager::GetInfiniteCubeRewardWithAd() {
  RequestReward([this](bool ok) { GetInfiniteCubeReward(ok); }, "LimitlessCubeReward");
}

void UIManager::GetInfiniteCubeReward(bool isSuccess) {
  if (!isSuccess) return;
  // The grant only starts the countdown; the boost itself is switched on at the end of that
  // routine.
  StartCoroutine(IEInfiniteCubeCountdown());
  CanvasManager* c = Canvas();
  // The side button grants with the panel closed, so the close, which also releases the dimmer,
  // runs only for an open panel.
  if (c && c->infiniteCubeBoostPanel && c->infiniteCubeBoostPanel->activeSelf()) {
    CloseUIObj(c->infiniteCubeBoostPanel.get(), true);
  }
  if (const Panel* panel = PanelOf(c ? c->infiniteCubeBoostPanel : nullptr)) Hide(panel->noThanksbutton);
  if (c) Hide(c->infiniteCubeBoostSideButton);
  MarkRewardWatched();
}

engine::Routine UIManager::IEInfiniteCubeCountdown() {
  if (GeneralControl* control = GeneralControl::Instance()) control->OnInfinitieCubeBoostReadySection();
  CanvasManager* c = Canvas();
  if (c == nullptr) co_return;
  if (c->infiniteCubeBoostActivePanelObj) c->infiniteCubeBoostActivePanelObj->SetActive(true);
  // A second boost of the scene counts down again from the ready label.
  if (c->infiniteCubeBoostActivePanelTimerObj) c->infiniteCubeBoostActivePanelTimerObj->SetActive(false);
  const engine::Ref<engine::Text> ready = c->infiniteCubeBoostActivePanelReadyText;
  if (ready) ready->gameObject().SetActive(true);
  // The resting scale is read before the first tween touches the label. Each step starts from it,
  // and the label gets it back at the end.
  const engine::Vector3 rest = ready ? ready->transform().localScale() : engine::Vector3::one;
  static constexpr std::array<const char*, 4> kSteps = {"3", "2", "1", "GO!"};
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (ready) {
      engine::Transform& tr = ready->transform();
      // The previous step's tween has to stop before the scale is reset, or it could write its own
      // value over it.
      engine::Tweens::Kill(tr);
      tr.SetLocalScale(rest);
      ready->text = kSteps[i];
      engine::Tweens::Scale(tr, rest * kCountdownShrink, kCountdownStepSeconds);
    }
    // The wait runs even without a label, so the boost starts after the same delay. "GO!" waits
    // 0.75 seconds while its shrink lasts 1, so that tween is still running when the loop ends.
    co_await engine::Wait(i + 1 < kSteps.size() ? kCountdownStepSeconds : kGoSeconds);
  }
  // Looked up again because the canvases may have changed during the waits.
  c = Canvas();
  if (ready) {
    // Stops the unfinished "GO!" shrink, which would otherwise go on changing the restored scale.
    engine::Tweens::Kill(ready->transform());
    ready->transform().SetLocalScale(rest);
    ready->gameObject().SetActive(false);
  }
  if (c && c->infiniteCubeBoostActivePanelTimerObj) c->infiniteCubeBoostActivePanelTimerObj->SetActive(true);
  // Comes last, so the timer object is already visible when the boost begins.
  if (GeneralControl* control = GeneralControl::Instance()) control->SetActiveInfiniteCubeBoost(true);
}

void UIManager::UpdateInfinitiCubeBoostTimerUI(float time, bool isTimeOver) {
  CanvasManager* c = Canvas();
  if (c == nullptr) return;
  if (c->infiniteCubeBoostActivePanelTimerText) {
    // The last frame of the boost runs the time a little below zero, which would read "-0.0".
    char text[32];
    // One decimal is kept: 12.34 reads "12.3", and -0.02 is raised to 0 and reads "0.0".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(std::max(0.f, time)));
    c->infiniteCubeBoostActivePanelTimerText->text = text;
  }
  // The countdown showed this object with a plain SetActive and no dimmer, so it is closed without
  // one too.
  if (isTimeOver && c->infiniteCubeBoostActivePanelObj) CloseUIObj(c->infiniteCubeBoostActivePanelObj.get(), false);
}

void UIManager::OnOpenSuccessPanel() {
  // Clears the mark of the previous showing; while it is set, both buttons do nothing.
  _successPanelLeft = false;
  Rewire(successPanelGetRewardButton, [this] { GetRewardLevelSuccessWithAd(); });
  Rewire(successPanelNoThanksButton, [this] { HandleSuccessPanelContinue(); });
  if (successPanelContent) {
    // Items left from an earlier showing go first, or the new row would be laid over them.
    for (engine::Transform* child : successPanelContent->transform().children()) engine::Destroy(&child->gameObject());
  }
  if (const GeneralControl* control = GeneralControl::Instance()) {
    const struct {
      const engine::GameObject* templ;
      int count;
    } items[] = {
        {giftCubeUIObjPrefab.get(), static_cast<int>(control->cubeListStacked.size())},
        {giftRainbowCubeUIObjPrefab.get(), control->stackedRainbowCubeCount},
        {giftBombCubeUIObjPrefab.get(), control->stackedBombCubeCount},
    };
    // The number of shown items is needed before the first is placed, because AddRewardItem
    // centres the row by it. With 5 normal, 0 rainbow and 2 bomb cubes it is 2.
    const int shown = static_cast<int>(std::count_if(std::begin(items), std::end(items),
                                                     [](const auto& item) { return item.count >= 1; }));
    int slot = 0;
    for (const auto& item : items) {
      // The slot advances only for an item that is shown, so a missing kind leaves no gap: in that
      // example the bombs take slot 1, not 2.
      if (item.count >= 1) AddRewardItem(successPanelContent.get(), item.templ, item.count, slot++, shown);
    }
  }
  if (successPanelNoThanksButton) {
    // The decline button is held back for 2.25 seconds, while the reward button is there from the
    // start.
    successPanelNoThanksButton->gameObject().SetActive(false);
    StartCoroutine(IEActivateLater(&successPanelNoThanksButton->gameObject(), kDeclineDelay));
  }
}

void UIManager::GetRewardLevelSuccessWithAd() {
  // Stops a request once the panel is left; the grant checks again, because the flag may change
  // between the request and its answer.
  if (_successPanelLeft) return;
  RequestReward([this](bool ok) { GetRewardLevelSuccess(ok); }, "X2CubeReward");
}

void UIManager::GetRewardLevelSuccess(bool isSuccess) {
  if (!isSuccess || _successPanelLeft) return;
  if (GeneralControl* control = GeneralControl::Instance()) {
    // Read first: the twins join the same list and are not doubled again.
    std::vector<int> levels;
    for (const auto& cube : control->cubeListStacked) {
      // Only the levels are kept, so the loop that stacks does not walk the list it is adding to.
      // Empty entries are skipped.
      if (cube) levels.push_back(cube->level);
    }
    for (const int level : levels) {
      // Levels count from 1 and the list from 0: level 3 uses entry 2. Level 0, or one past the
      // end, gives a null template, and StackCopies then adds nothing.
      const bool known = level >= 1 && level <= static_cast<int>(control->cubePrefabList.size());
      StackCopies(*control, known ? control->cubePrefabList[level - 1].get() : nullptr,
                  CubeSpawner::CubeType::NormalCube, 1);
    }
    // Both counts are copied before any special cube is stacked, so stacking cannot change how
    // many are made.
    const int rainbow = control->stackedRainbowCubeCount;
    const int bomb = control->stackedBombCubeCount;
    engine::Log::Info("rainbowStackCount " + std::to_string(rainbow));
    StackCopies(*control, control->rainbowCubePrefab.get(), CubeSpawner::CubeType::RainbowCube, rainbow);
    StackCopies(*control, control->bombCubePrefab.get(), CubeSpawner::CubeType::BombCube, bomb);
  }
  MarkRewardWatched();
  // Saving comes after the stacking and before the next level is asked for.
  if (DataManager* data = DataManager::Instance()) data->Save();
  HandleSuccessPanelContinue();
}

void UIManager::HandleSuccessPanelContinue() {
  if (_successPanelLeft) return;
  // Set before anything else happens, so a press arriving while the next level loads or the
  // rate-us panel is up returns above.
  _successPanelLeft = true;
  // Captures nothing and finds the LevelManager when called, so it can be stored and run later,
  // once the rate-us panel is dismissed.
  const auto nextLevel = [] {
    if (LevelManager* level = LevelManager::Instance()) level->NextLevel();
  };
  if (!_pendingRateUsPanel) {
    nextLevel();
    return;
  }
  _pendingRateUsPanel = false;
  if (GameManager* game = GameManager::Instance(); game && game->successPanel) game->successPanel->SetActive(false);
  // Must be stored before ShowRateUsPanel: in a scene without that panel the call dismisses at
  // once and runs whatever is stored, and the next level would be lost.
  _onRateUsDismissed = nextLevel;
  ShowRateUsPanel();
}
