#include "Scripts/UI/UIManager.h"

#include <algorithm>
#include <array>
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

namespace {

constexpr std::array<const char*, 8> kComboWords = {"GOOD!",    "NICE!",       "WOW!",       "AMAZING!",
                                                    "AWESOME!", "INCREDIBLE!", "FANTASTIC!", "WONDERFUL!"};
CanvasManager* Canvas() { return CanvasManager::Instance(); }

}  // namespace

void UIManager::Awake() { Claim(); }

void UIManager::OnDestroy() { Release(); }

void UIManager::Start() {
  ConnectRateUsPanel();
  if (const DataManager* data = DataManager::Instance()) {
    canOpenDoubleGunSideButton = data->canOpenDoubleGunSideButton;
    canOpenCapacitySideButton = data->canOpenCapacitySideButton;
    canOpenInfiniteCubeSideButton = data->canOpenInfiniteCubeSideButton;
  }
  CanvasManager* canvas = Canvas();
  if (canvas == nullptr) return;
  SetActiveStartRunButton(false);
  if (canvas->rainbowCubeButton) {
    canvas->rainbowCubeButton->onClick.RemoveAllListeners();
    canvas->rainbowCubeButton->onClick.AddListener([] {
      if (GeneralControl* control = GeneralControl::Instance()) control->GetRainbowCube();
    });
  }
  if (canvas->bombCubeButton) {
    canvas->bombCubeButton->onClick.RemoveAllListeners();
    canvas->bombCubeButton->onClick.AddListener([] {
      if (GeneralControl* control = GeneralControl::Instance()) control->GetBombCube();
    });
  }
}

engine::Vector3 UIManager::GetUIPanelRestScale(engine::GameObject& obj) {
  auto it = restScales_.find(&obj);
  if (it == restScales_.end()) {
    engine::Vector3 scale = obj.transform().localScale();
    // Caught shrunk (in the middle of a close): the rest scale is the unit scale.
    if (scale.sqrMagnitude() < 0.25f) scale = engine::Vector3::one;
    it = restScales_.emplace(&obj, scale).first;
  }
  return it->second;
}

void UIManager::OpenUIObj(engine::GameObject* obj, bool withFadePanel, engine::GameObject* declineButton) {
  if (obj == nullptr) return;
  engine::Transform& tr = obj->transform();
  engine::Tweens::Kill(tr);
  const engine::Vector3 rest = GetUIPanelRestScale(*obj);
  if (withFadePanel && Canvas() && Canvas()->fadePanel) Canvas()->fadePanel->SetActive(true);
  obj->SetActive(true);
  tr.SetLocalScale(rest * 0.2f);
  engine::Tweens::Scale(tr, rest, 0.5f).SetEase(engine::Ease::OutBack);
  if (declineButton) StartCoroutine(IEActivateLater(declineButton, 2.25f));
}

engine::Routine UIManager::IEActivateLater(engine::Ref<engine::GameObject> obj, float delay) {
  co_await engine::Wait(delay);
  if (obj) obj->SetActive(true);
}

void UIManager::CloseUIObj(engine::GameObject* obj, bool withFadePanel, std::function<void()> onComplete) {
  if (obj == nullptr) return;
  engine::Transform& tr = obj->transform();
  engine::Tweens::Kill(tr);
  const engine::Vector3 rest = GetUIPanelRestScale(*obj);
  engine::Tweens::Scale(tr, rest * 0.1f, 0.35f)
      .SetEase(engine::Ease::InBack)
      .OnComplete([ref = engine::Ref<engine::GameObject>(obj), rest, withFadePanel, done = std::move(onComplete)] {
        if (withFadePanel && Canvas() && Canvas()->fadePanel) Canvas()->fadePanel->SetActive(false);
        if (ref) {
          ref->SetActive(false);
          ref->transform().SetLocalScale(rest);
        }
        if (done) done();
      });
}

void UIManager::RequestReward(const std::function<void(bool)>& rewardedCallback, std::string_view) {
  if (rewardedCallback) rewardedCallback(true);
}

void UIManager::MakeTransitionEffect() { StartCoroutine(IETransition()); }

engine::Routine UIManager::IETransition() {
  engine::Ref<engine::Image> black = Canvas() ? Canvas()->transitionBlackPanel : nullptr;
  if (!black) co_return;
  black->gameObject().SetActive(true);
  engine::UITweens::Fade(*black, 1.f, 0.25f);
  co_await engine::Wait(0.25f);
  if (black) engine::UITweens::Fade(*black, 0.f, 0.25f);
  co_await engine::Wait(0.25f);
  if (black) black->gameObject().SetActive(false);
}

void UIManager::UpdateCubeCountUI(int count, bool isIncreasing) {
  CanvasManager* canvas = Canvas();
  if (canvas == nullptr || !canvas->cubeCountText) return;
  canvas->cubeCountText->text = std::to_string(count);
  if (!isIncreasing || !canMakeHitEffect) return;
  engine::Transform& tr = canvas->cubeCountText->transform();
  const engine::Vector3 s = tr.localScale();
  engine::Tweens::ScaleX(tr, s.x + 0.25f, 0.2f).OnComplete([&tr, s] { engine::Tweens::ScaleX(tr, s.x, 0.2f); });
  engine::Tweens::ScaleY(tr, s.y + 0.25f, 0.2f).OnComplete([&tr, s] { engine::Tweens::ScaleY(tr, s.y, 0.2f); });
  engine::Tweens::ScaleZ(tr, s.z + 0.25f, 0.2f).OnComplete([&tr, s] { engine::Tweens::ScaleZ(tr, s.z, 0.2f); });
  canMakeHitEffect = false;
  StartCoroutine(IEResetHitEffect());
}

engine::Routine UIManager::IEResetHitEffect() {
  co_await engine::Wait(0.4f);
  canMakeHitEffect = true;
}

void UIManager::UpdateSpecialCountUI(engine::Text* label, engine::Button* button, engine::GameObject* icon,
                                     int count) {
  if (label) label->text = std::to_string(count);
  if (button) button->interactable = count > 0;
  if (auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr) {
    engine::UITweens::Fade(*image, count > 0 ? 1.f : 0.75f, 0.1f);
  }
}

void UIManager::UpdateRainbowCountUI(int count) {
  if (CanvasManager* c = Canvas()) {
    UpdateSpecialCountUI(c->rainbowCountText.get(), c->rainbowCubeButton.get(),
                         c->rainbowButtonCubeIcon ? &c->rainbowButtonCubeIcon->gameObject() : nullptr, count);
  }
}

void UIManager::UpdateBombCountUI(int count) {
  if (CanvasManager* c = Canvas()) {
    UpdateSpecialCountUI(c->bombCubeCountText.get(), c->bombCubeButton.get(),
                         c->bombButtonCubeIcon ? &c->bombButtonCubeIcon->gameObject() : nullptr, count);
  }
}

void UIManager::UpdateGunLevelUI(int level, float progress) {
  CanvasWorldManager* world = CanvasWorldManager::Instance();
  if (world == nullptr) return;
  if (world->gunLevelText) world->gunLevelText->text = "LEVEL " + std::to_string(level) + "  GUN";
  if (world->gunLevelSlider) world->gunLevelSlider->SetValue(progress);
}

void UIManager::UpdateInfinitiCubeBoostTimerUI(float time, bool isFinished) {
  CanvasManager* c = Canvas();
  if (c == nullptr) return;
  if (c->infiniteCubeBoostActivePanelTimerText) {
    c->infiniteCubeBoostActivePanelTimerText->text = std::to_string(std::max(0, static_cast<int>(time)));
  }
  if (isFinished && c->infiniteCubeBoostActivePanelObj) c->infiniteCubeBoostActivePanelObj->SetActive(false);
}

void UIManager::SetActiveStartRunButton(bool active) {
  if (CanvasManager* c = Canvas(); c && c->startRunButton) c->startRunButton->gameObject().SetActive(active);
}

void UIManager::SetActiveGunManagerUIObjects(bool active) {
  if (CanvasWorldManager* w = CanvasWorldManager::Instance(); w && w->gunManagerUIObjects) {
    w->gunManagerUIObjects->SetActive(active);
  }
}

void UIManager::AddListenerStartRunButton(std::function<void()> func) {
  CanvasManager* c = Canvas();
  if (c == nullptr || !c->startRunButton) return;
  c->startRunButton->onClick.RemoveAllListeners();
  c->startRunButton->onClick.AddListener(std::move(func));
}

void UIManager::CloseSpecialCubeButtons() {
  CanvasManager* c = Canvas();
  if (c == nullptr) return;
  for (engine::Button* button :
       {c->rainbowCubeButton.get(), c->bombCubeButton.get(), c->infiniteCubeBoostSideButton.get()}) {
    if (button == nullptr || !button->gameObject().activeSelf()) continue;
    button->interactable = false;
    CloseUIObj(&button->gameObject(), false);
  }
}

void UIManager::CreateComboTextObj(engine::Vector3 cubePos, int n) {
  CanvasManager* c = Canvas();
  engine::Camera* camera = engine::Camera::main();
  if (!comboTextObjPrefab || c == nullptr || camera == nullptr) return;
  engine::GameObject* combo = engine::Instantiate(comboTextObjPrefab.get(), &c->transform());
  engine::Transform& tr = combo->transform();
  const engine::Vector3 screen = camera->WorldToScreenPoint(cubePos);
  tr.SetPosition({screen.x, screen.y, 0.f});
  engine::Tweens::MoveY(tr, screen.y + 120.f, 1.35f).OnComplete([ref = engine::Ref<engine::GameObject>(combo)] {
    if (ref) engine::Destroy(ref.get());
  });
  const auto labels = combo->GetComponentsInChildren<engine::Text>(true);
  for (engine::Text* label : labels) engine::UITweens::Fade(*label, 0.25f, 0.5f).SetDelay(0.7f);
  if (!labels.empty()) labels[0]->text = kComboWords[static_cast<std::size_t>(std::clamp(n - 3, 0, 7))];
  if (labels.size() > 1) labels[1]->text = std::to_string(n) + "X COMBO";
}

