#include "Scripts/UI/UIManager.h"

#include <algorithm>
#include <array>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/UITweens.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/CanvasWorldManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Utils/CubeNumberTable.h"
#include "Scripts/Utils/LogFormat.h"

namespace {

constexpr std::array<const char*, 8> kComboWords = {"GOOD!",    "NICE!",       "WOW!",       "AMAZING!",
                                                    "AWESOME!", "INCREDIBLE!", "FANTASTIC!", "WONDERFUL!"};
constexpr std::array<const char*, 16> kGreetings = {
    "NICE!",       "GOOD JOB!", "GREAT!",        "PERFECT!",
    "WONDERFUL!",  "AMAZING!",  "WHAT A PERFORMANCE!", "WAOW!",
    "INCREDIBLE!", "AWESOME!",  "FANTASTIC!",    "UNBELIEVABLE!",
    "YOU CAN'T REACH NEXT CUBE!", "ARE YOU CHEATING?", "YOU ARE NOT HUMAN!", "GOD LEVEL!"};

CanvasManager* Canvas() { return CanvasManager::Instance(); }

engine::GameObject* Child(engine::GameObject* panel, std::string_view path) {
  if (panel == nullptr) return nullptr;
  engine::Transform* t = panel->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}
engine::Button* ButtonOf(engine::GameObject* panel, std::string_view path) {
  engine::GameObject* go = Child(panel, path);
  return go ? go->GetComponent<engine::Button>() : nullptr;
}
void SetText(engine::GameObject* panel, std::string_view path, const std::string& text) {
  if (engine::GameObject* go = Child(panel, path)) {
    if (auto* label = go->GetComponent<engine::Text>()) label->text = text;
  }
}
void Tint(engine::GameObject* panel, std::string_view path, engine::Color color) {
  if (engine::GameObject* go = Child(panel, path)) {
    if (auto* image = go->GetComponent<engine::Image>()) image->color = color;
  }
}
engine::Color TemplateColor(int level) {
  GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr || level < 1 || level > static_cast<int>(control->cubePrefabList.size()) ||
      !control->cubePrefabList[level - 1]) {
    return engine::Color::white;
  }
  return control->cubePrefabList[level - 1]->color();
}

}  // namespace

void UIManager::Awake() { Claim(); }

void UIManager::OnDestroy() { Release(); }

void UIManager::Start() {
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

void UIManager::OpenNewCubeUIObj(const std::string& label, engine::Color color, int level) {
  CanvasManager* c = Canvas();
  engine::GameObject* panel = c ? c->newCubePanel.get() : nullptr;
  if (panel == nullptr) return;
  engine::GameObject* decline = Child(panel, "NoThanksButton");
  OpenUIObj(panel, true, decline);
  SetNewCubePanelRewards();
  Tint(panel, "CubeObj1", color);
  SetText(panel, "CubeObj1/Label", label);
  SetText(panel, "GreetingText", kGreetings[static_cast<std::size_t>(std::clamp(level - 5, 0, 15))]);
  if (engine::Button* accept = ButtonOf(panel, "GetRewardButton")) {
    accept->onClick.RemoveAllListeners();
    accept->onClick.AddListener([this] { GetNewCubePanelRewardWithAd(); });
  }
  if (engine::Button* no = ButtonOf(panel, "NoThanksButton")) {
    no->onClick.RemoveAllListeners();
    no->onClick.AddListener([this, panel = engine::Ref<engine::GameObject>(panel)] {
      CloseUIObj(panel.get(), true);
      if (engine::GameObject* d = Child(panel.get(), "NoThanksButton")) d->SetActive(false);
      OpenMinOpenedCubeLevelPanel();
    });
  }
}

void UIManager::SetNewCubePanelRewards() {
  engine::Random& rng = engine::Random::Shared();
  const FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance();
  const bool moreBombs = flags != nullptr && flags->isMoreBombRewardVersion;
  const float r1 = rng.Range(0.f, 1.f), r2 = rng.Range(0.f, 1.f);
  int rainbow = 0, bomb = 0;
  if (!moreBombs) {
    if (r1 <= 0.5f) {
      (r2 <= 0.5f ? rainbow : bomb) = 1;
    } else if (r2 <= 0.65f) {
      rainbow = bomb = 1;
    } else {
      bomb = 2;
    }
  } else if (r1 <= 0.35f) {
    (r2 <= 0.5f ? rainbow : bomb) = 1;
  } else if (r2 <= 0.5f) {
    rainbow = bomb = 1;
  } else if (rng.Range(0.f, 1.f) <= 0.75f) {
    rainbow = 1;
    bomb = 2;
  } else {
    bomb = rng.Range(0.f, 1.f) <= 0.5f ? 2 : 3;
  }
  newCubeRewardRainbowCount = rainbow;
  newCubeRewardBombCount = bomb;
  CanvasManager* c = Canvas();
  std::string reward;
  if (rainbow > 0) reward += std::to_string(rainbow) + " RAINBOW";
  if (bomb > 0) reward += (reward.empty() ? "" : "  ") + std::to_string(bomb) + " BOMB";
  SetText(c ? c->newCubePanel.get() : nullptr, "RewardText", reward);
}

void UIManager::GetNewCubePanelRewardWithAd() {
  RequestReward([this](bool ok) { GetNewCubePanelReward(ok); }, "NewCubePanelReward");
}

void UIManager::GetNewCubePanelReward(bool isSuccess) {
  GeneralControl* control = GeneralControl::Instance();
  if (!isSuccess || control == nullptr) return;
  for (int pass = 0; pass < 2; ++pass) {
    const bool rainbow = pass == 0;
    int& count = rainbow ? newCubeRewardRainbowCount : newCubeRewardBombCount;
    const Cube* templ = rainbow ? control->rainbowCubePrefab.get() : control->bombCubePrefab.get();
    for (int i = 0; templ && i < count; ++i) {
      engine::GameObject* copy = engine::Instantiate(&templ->gameObject());
      copy->SetActive(false);
      control->StackCube(rainbow ? CubeSpawner::CubeType::RainbowCube : CubeSpawner::CubeType::BombCube,
                         copy->GetComponent<Cube>());
    }
    count = 0;
  }
  CanvasManager* c = Canvas();
  engine::GameObject* panel = c ? c->newCubePanel.get() : nullptr;
  CloseUIObj(panel, true);
  if (engine::GameObject* d = Child(panel, "NoThanksButton")) d->SetActive(false);
  if (GameManager* game = GameManager::Instance()) game->hasWatchedRewardedAd = true;
}

void UIManager::OpenMinOpenedCubeLevelPanel() {
  GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr || !control->canOpenMinCanOpenedCubeLevelPanel) return;
  StartCoroutine(IEOpenMinPanel());
}

engine::Routine UIManager::IEOpenMinPanel() {
  co_await engine::Wait(0.7f);
  GeneralControl* control = GeneralControl::Instance();
  CanvasManager* c = Canvas();
  engine::GameObject* panel = c ? c->minCanOpenCubePanel.get() : nullptr;
  if (control == nullptr || panel == nullptr) co_return;
  OpenUIObj(panel, true);
  const int oldLevel = static_cast<int>(control->lastMinCanOpenCubeLevel);
  const int newLevel = static_cast<int>(control->minCanOpenCubeLevel2);
  Tint(panel, "CubeObj1", TemplateColor(oldLevel));
  SetText(panel, "CubeObj1/Label", CubeNumberTable::Label(oldLevel));
  Tint(panel, "CubeObj2", TemplateColor(newLevel));
  SetText(panel, "CubeObj2/Label", CubeNumberTable::Label(newLevel));
  SetText(panel, "InfoText", "The smallest cube in the game is now " + CubeNumberTable::Label(newLevel));
  if (engine::Button* accept = ButtonOf(panel, "GetRewardButton")) {
    accept->onClick.RemoveAllListeners();
    accept->onClick.AddListener([] {
      if (GeneralControl* gc = GeneralControl::Instance()) gc->SetSmallestCube();
    });
    accept->onClick.AddListener([this, ref = engine::Ref<engine::GameObject>(panel)] { CloseUIObj(ref.get(), true); });
  }
}

void UIManager::OpenNewGunPanel(const Gun* oldGun, const Gun* newGun) {
  CanvasManager* c = Canvas();
  engine::GameObject* panel = c ? c->newGunPanel.get() : nullptr;
  if (panel == nullptr || newGun == nullptr) return;
  OpenUIObj(panel, true);
  const auto bonus = [](float v) { return "+" + LogFormat::Float(v); };
  if (oldGun) {
    SetText(panel, "FireRateText1", bonus(oldGun->fireRateBoostValue));
    SetText(panel, "DamageText1", bonus(oldGun->damageBoostValue));
    SetText(panel, "FireRangeText1", bonus(oldGun->fireRangeBoostValue));
  }
  SetText(panel, "FireRateText2", bonus(newGun->fireRateBoostValue));
  SetText(panel, "DamageText2", bonus(newGun->damageBoostValue));
  SetText(panel, "FireRangeText2", bonus(newGun->fireRangeBoostValue));
  SetText(panel, "InfoText", "LEVEL " + std::to_string(newGun->level) + " GUN");
  if (engine::Button* close = ButtonOf(panel, "CloseButton")) {
    close->onClick.RemoveAllListeners();
    close->onClick.AddListener([this, ref = engine::Ref<engine::GameObject>(panel)] { CloseUIObj(ref.get(), true); });
  }
}
