/*
 * Start copies references from the two canvas managers, then wires the buttons that depend on
 * them; after that the class acts on calls from the rest of the game. Panels open and close by
 * scale tweens that begin or end at a rest size remembered per object in _uiPanelRestScales. One
 * fade panel serves all of them, and _fadeHolders lists who still needs it, so it goes dark only
 * for as long as one holder is showing. Most parts are optional and are tested for null before
 * use.
 */
#include "Scripts/UI/UIManager.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/UITweens.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/CanvasWorldManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/UI/Panel.h"

// The order of comboTextList matters: CreateComboTextObj takes a later word for a longer combo.
UIManager::UIManager()
    : comboTextList{"GOOD!", "NICE!", "WOW!", "AMAZING!", "AWESOME!", "INCREDIBLE!", "FANTASTIC!", "WONDERFUL!"},
      greetingTextList{"NICE!",
                       "GOOD JOB!",
                       "GREAT!",
                       "PERFECT!",
                       "WONDERFUL!",
                       "AMAZING!",
                       "WHAT A PERFORMANCE!",
                       "WAOW!",
                       "INCREDIBLE!",
                       "AWESOME!",
                       "FANTASTIC!",
                       "UNBELIEVABLE!",
                       "YOU CAN'T REACH NEXT CUBE!",
                       "ARE YOU CHEATING?",
                       "YOU ARE NOT HUMAN!",
                       "GOD LEVEL!"} {}

void UIManager::Awake() { Claim(); }

void UIManager::OnDestroy() { Release(); }

void UIManager::Start() {
  // Has to come first, since the button code below works on the references copied here.
  TakeCanvasReferences();
  ConnectOffers();
  ConnectRateUsPanel();
  SetActiveStartRunButton(false);
  if (CanvasManager* canvas = canvasManager.get(); canvas && canvas->capacitySideButton) {
    canvas->capacitySideButton->gameObject().SetActive(false);
  }
  if (rainbowCubeButton) {
    // GeneralControl is looked up at the click, not captured, so the listener holds no pointer to
    // it and does nothing when there is none.
    rainbowCubeButton->onClick.AddListener([] {
      if (GeneralControl* control = GeneralControl::Instance()) control->GetRainbowCube();
    });
  }
  if (bombCubeButton) {
    bombCubeButton->onClick.AddListener([] {
      if (GeneralControl* control = GeneralControl::Instance()) control->GetBombCube();
    });
  }
  // These flags are copied once, so a later change in DataManager does not reach them through this
  // code.
  if (const DataManager* data = DataManager::Instance()) {
    canOpenDoubleGunSideButton = data->canOpenDoubleGunSideButton;
    canOpenCapacitySideButton = data->canOpenCapacitySideButton;
    canOpenInfiniteCubeSideButton = data->canOpenInfiniteCubeSideButton;
  }
  // Records the panel's size now, before a tween of this class has had a chance to shrink it.
  if (CanvasManager* canvas = canvasManager.get(); canvas && canvas->rateUsPanelObj) {
    GetUIPanelRestScale(*canvas->rateUsPanelObj);
  }
}

// Each manager is handled on its own: if one is absent, its references keep their earlier values
// and the other's are still taken.
void UIManager::TakeCanvasReferences() {
  CanvasManager* canvas = CanvasManager::Instance();
  if (canvas != nullptr) {
    canvasManager = canvas;
    fadePanel = canvas->fadePanel;
    startRunButton = canvas->startRunButton;
    cubeCountUIObj = canvas->cubeCountUIObj;
    cubeCountText = canvas->cubeCountText;
    transitionBlackPanel = canvas->transitionBlackPanel;
    rainbowCubeButton = canvas->rainbowCubeButton;
    rainbowCubeCountText = canvas->rainbowCountText;
    rainbowButtonCubeIcon = canvas->rainbowButtonCubeIcon;
    bombCubeButton = canvas->bombCubeButton;
    bombCubeCountText = canvas->bombCubeCountText;
    bombButtonCubeIcon = canvas->bombButtonCubeIcon;
    if (const Panel* newCube = PanelOf(canvas->newCubePanel)) {
      newCubeGetRewardButton = newCube->getRewardButton;
      newCubeNoThanksButton = newCube->noThanksbutton;
      newCubeRewardContent = newCube->rewardContent;
    }
    if (const Panel* capacity = PanelOf(canvas->capacityOfferPanel)) {
      capacityOfferGetRewardButton = capacity->getRewardButton;
      capacityOfferNoThanksButton = capacity->noThanksbutton;
    }
    successPanelGetRewardButton = canvas->successPanelGetRewardButton;
    successPanelNoThanksButton = canvas->successPanelNoThanksButton;
    successPanelContent = canvas->successPanelContent;
  }
  if (const CanvasWorldManager* world = CanvasWorldManager::Instance()) {
    gunManagerUIObjects = world->gunManagerUIObjects;
    gunLevelSlider = world->gunLevelSlider;
    gunLevelText = world->gunLevelText;
  }
}

// Clearing first leaves the button with one action however often it is wired. It also drops
// listeners added by others.
void UIManager::Rewire(const engine::Ref<engine::Button>& button, std::function<void()> action) {
  if (!button) return;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}

Panel* UIManager::PanelOf(const engine::Ref<engine::GameObject>& panelObj) {
  return panelObj ? panelObj->GetComponent<Panel>() : nullptr;
}

// The first call for an object fixes its rest scale, and later calls return that value even in the
// middle of a tween. OpenUIObj and CloseUIObj therefore ask for it before they change the scale.
engine::Vector3 UIManager::GetUIPanelRestScale(engine::GameObject& obj) {
  auto it = _uiPanelRestScales.find(&obj);
  if (it == _uiPanelRestScales.end()) {
    // The limit applies to the squared length: a unit scale gives 3, while one shrunk to 0.2 gives
    // 0.12 and is replaced. A uniform rest scale must be about 0.29 or more to be kept.
    engine::Vector3 scale = obj.transform().localScale();
    // Caught shrunk (in the middle of a close): the rest scale is the unit scale.
    if (scale.sqrMagnitude() < 0.25f) scale = engine::Vector3::one;
    it = _uiPanelRestScales.emplace(&obj, scale).first;
  }
  return it->second;
}

void UIManager::OpenUIObj(engine::GameObject* obj, bool withFadePanel, engine::Button* noThanksButton) {
  if (obj == nullptr) return;
  engine::Transform& tr = obj->transform();
  // Stops a close or an earlier open still running on this panel, so that two scale tweens do not
  // compete.
  engine::Tweens::Kill(tr);
  const engine::Vector3 rest = GetUIPanelRestScale(*obj);
  if (withFadePanel && fadePanel) {
    fadePanel->SetActive(true);
    // A panel opened twice is listed once, so a single close is enough to release the fade.
    if (std::find(_fadeHolders.begin(), _fadeHolders.end(), engine::Ref<engine::GameObject>(obj)) == _fadeHolders.end()) {
      _fadeHolders.emplace_back(obj);
    }
  }
  obj->SetActive(true);
  tr.SetLocalScale(rest * 0.2f);
  engine::Tweens::Scale(tr, rest, 0.5f).SetEase(engine::Ease::OutBack);
  if (noThanksButton) StartCoroutine(IEActivateLater(&noThanksButton->gameObject(), 2.25f));
}

// The object is passed as a Ref and tested after the wait, because it may have been destroyed in
// the meantime.
engine::Routine UIManager::IEActivateLater(engine::Ref<engine::GameObject> obj, float delay) {
  co_await engine::Wait(delay);
  if (obj) obj->SetActive(true);
}

// After the 0.35 s shrink the panel is hidden, its scale restored, the fade released and
// onComplete run, in that order. With a null obj nothing happens, and onComplete is not called
// either.
void UIManager::CloseUIObj(engine::GameObject* obj, bool withFadePanel, std::function<void()> onComplete) {
  if (obj == nullptr) return;
  engine::Transform& tr = obj->transform();
  engine::Tweens::Kill(tr);
  const engine::Vector3 rest = GetUIPanelRestScale(*obj);
  engine::Tweens::Scale(tr, rest * 0.1f, 0.35f)
      .SetEase(engine::Ease::InBack)
      .OnComplete([self = engine::Ref<UIManager>(this), withFadePanel, ref = engine::Ref<engine::GameObject>(obj), rest,
                   done = std::move(onComplete)] {
        if (ref) {
          ref->SetActive(false);
          // Restored while hidden, so code that activates the panel without OpenUIObj finds it at
          // full size.
          ref->transform().SetLocalScale(rest);
        }
        if (withFadePanel && self) self->ReleaseFade(ref.get());
        if (done) done();
      });
}

void UIManager::ReleaseFade(const engine::GameObject* obj) {
  // A holder hidden some other way (the back key, a panel swapped for the next one) or gone
  // with its scene part dims nothing any more.
  std::erase_if(_fadeHolders, [obj](const engine::Ref<engine::GameObject>& holder) {
    return !holder || holder.get() == obj || !holder->activeSelf();
  });
  // With two panels open, closing one leaves the other in the list and the fade stays on.
  if (_fadeHolders.empty() && fadePanel) fadePanel->SetActive(false);
}

// Grants the reward at once: the callback receives true before this returns, and the second
// argument is ignored.
void UIManager::RequestReward(const std::function<void(bool)>& rewardedCallback, std::string_view) {
  if (rewardedCallback) rewardedCallback(true);
}

void UIManager::MakeTransitionEffect() { StartCoroutine(IETransition()); }

engine::Routine UIManager::IETransition() {
  // The coroutine keeps its own reference and tests it again after each wait, as the image can
  // disappear during the half second this takes.
  engine::Ref<engine::Image> black = transitionBlackPanel;
  if (!black) co_return;
  // Shown here as well, so that a second transition of the scene is not lost to the first
  // one's deactivation.
  black->gameObject().SetActive(true);
  engine::UITweens::Fade(*black, 1.f, 0.25f);
  co_await engine::Wait(0.25f);
  if (black) engine::UITweens::Fade(*black, 0.f, 0.25f);
  co_await engine::Wait(0.25f);
  if (black) black->gameObject().SetActive(false);
}

void UIManager::UpdateCubeCountUI(int count, bool isIncreasing) {
  if (!cubeCountText) return;
  cubeCountText->text = std::to_string(count);
  // The pulse is skipped while another runs. Otherwise the scale read below could be an enlarged
  // one, and the label would settle at a larger size each time.
  if (!isIncreasing || !canMakeHitEffect) return;
  engine::Transform& tr = cubeCountText->transform();
  const engine::Vector3 s = tr.localScale();
  // Each axis grows by 0.25 and returns in two steps of 0.2 s, so a scale of 1 goes to 1.25 and
  // back to 1.
  engine::Tweens::ScaleX(tr, s.x + 0.25f, 0.2f).OnComplete([&tr, s] { engine::Tweens::ScaleX(tr, s.x, 0.2f); });
  engine::Tweens::ScaleY(tr, s.y + 0.25f, 0.2f).OnComplete([&tr, s] { engine::Tweens::ScaleY(tr, s.y, 0.2f); });
  engine::Tweens::ScaleZ(tr, s.z + 0.25f, 0.2f).OnComplete([&tr, s] { engine::Tweens::ScaleZ(tr, s.z, 0.2f); });
  canMakeHitEffect = false;
  StartCoroutine(IEResetHitEffect());
}

engine::Routine UIManager::IEResetHitEffect() {
  // Equals the two 0.2 s steps of the pulse, so the lock lasts as long as the animation; change
  // them together.
  co_await engine::Wait(0.4f);
  canMakeHitEffect = true;
}

// At a count of 0 or less the button stops taking clicks and its icon fades to 0.75. Each of the
// three parts may be null.
void UIManager::UpdateSpecialCountUI(engine::Text* label, engine::Button* button, engine::Image* icon, int count) {
  if (label) label->text = std::to_string(count);
  if (button) button->interactable = count > 0;
  if (icon) engine::UITweens::Fade(*icon, count > 0 ? 1.f : 0.75f, 0.1f);
}

void UIManager::UpdateRainbowCountUI(int count) {
  UpdateSpecialCountUI(rainbowCubeCountText.get(), rainbowCubeButton.get(), rainbowButtonCubeIcon.get(), count);
}

void UIManager::UpdateBombCountUI(int count) {
  UpdateSpecialCountUI(bombCubeCountText.get(), bombCubeButton.get(), bombButtonCubeIcon.get(), count);
}

void UIManager::UpdateGunLevelUI(int level, float progress) {
  if (gunLevelText) gunLevelText->text = "LEVEL " + std::to_string(level) + "  GUN";
  if (gunLevelSlider) gunLevelSlider->SetValue(progress);
}

void UIManager::SetActiveStartRunButton(bool active) {
  if (startRunButton) startRunButton->gameObject().SetActive(active);
}

void UIManager::SetActiveGunManagerUIObjects(bool active) {
  if (gunManagerUIObjects) gunManagerUIObjects->SetActive(active);
}

// The new function replaces the earlier listeners, so one click never runs the actions of two
// callers.
void UIManager::AddListenerStartRunButton(std::function<void()> func) {
  if (!startRunButton) return;
  startRunButton->onClick.RemoveAllListeners();
  startRunButton->onClick.AddListener(std::move(func));
}

void UIManager::CloseSpecialCubeButtons() {
  CanvasManager* c = canvasManager.get();
  for (engine::Button* button :
       {rainbowCubeButton.get(), bombCubeButton.get(), c ? c->infiniteCubeBoostSideButton.get() : nullptr}) {
    if (button == nullptr || !button->gameObject().activeSelf()) continue;
    // Blocks clicks during the shrink, when the button is still visible. For the rainbow and bomb
    // buttons, a later count update above 0 turns this on again.
    button->interactable = false;
    CloseUIObj(&button->gameObject(), false);
  }
  // The upgrade buttons are spent between shots, not while cubes are carried to the fields.
  if (c && c->upgradeButtonsObj && c->upgradeButtonsObj->activeSelf()) CloseUIObj(c->upgradeButtonsObj.get(), false);
}

void UIManager::CreateComboTextObj(engine::Vector3 cubePos, int n) {
  engine::Camera* camera = engine::Camera::main();
  // The test for an empty list also protects the clamp below, whose upper limit would otherwise be
  // -1.
  if (!comboTextObjPrefab || !canvasManager || camera == nullptr || comboTextList.empty()) return;
  engine::GameObject* combo = engine::Instantiate(comboTextObjPrefab.get(), &canvasManager->transform());
  engine::Transform& tr = combo->transform();
  const engine::Vector3 screen = camera->WorldToScreenPoint(cubePos);
  tr.SetPosition({screen.x, screen.y, 0.f});
  engine::Tweens::MoveY(tr, screen.y + 120.f, 1.35f).OnComplete([ref = engine::Ref<engine::GameObject>(combo)] {
    if (ref) engine::Destroy(ref.get());
  });
  const auto labels = combo->GetComponentsInChildren<engine::Text>(true);
  // The fade ends 1.2 s after the start, before the 1.35 s rise finishes and destroys the object.
  for (engine::Text* label : labels) engine::UITweens::Fade(*label, 0.25f, 0.5f).SetDelay(0.7f);
  const int last = static_cast<int>(comboTextList.size()) - 1;
  // A combo of 3 or less takes the first word, 5 takes "WOW!", and 10 or more stays on the last of
  // the eight.
  if (!labels.empty()) labels[0]->text = comboTextList[static_cast<std::size_t>(std::clamp(n - 3, 0, last))];
  if (labels.size() > 1) labels[1]->text = std::to_string(n) + "X COMBO";
}
