// UIManager's information and offer panels: new cube (with its reward), smallest cube, new gun.
#include <algorithm>
#include <array>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/UI/UIPanelLookup.h"
#include "Scripts/Utils/CubeNumberTable.h"
#include "Scripts/Utils/LogFormat.h"

namespace {

constexpr std::array<const char*, 16> kGreetings = {
    "NICE!",       "GOOD JOB!", "GREAT!",        "PERFECT!",
    "WONDERFUL!",  "AMAZING!",  "WHAT A PERFORMANCE!", "WAOW!",
    "INCREDIBLE!", "AWESOME!",  "FANTASTIC!",    "UNBELIEVABLE!",
    "YOU CAN'T REACH NEXT CUBE!", "ARE YOU CHEATING?", "YOU ARE NOT HUMAN!", "GOD LEVEL!"};

CanvasManager* Canvas() { return CanvasManager::Instance(); }
}  // namespace

void UIManager::OpenNewCubeUIObj(const std::string& label, engine::Color color, int level) {
  CanvasManager* c = Canvas();
  engine::GameObject* panel = c ? c->newCubePanel.get() : nullptr;
  if (panel == nullptr) return;
  engine::GameObject* decline = UIPanelLookup::Child(panel, "NoThanksButton");
  OpenUIObj(panel, true, decline);
  SetNewCubePanelRewards();
  UIPanelLookup::Tint(panel, "CubeObj1", color);
  UIPanelLookup::SetText(panel, "CubeObj1/Label", label);
  UIPanelLookup::SetText(panel, "GreetingText", kGreetings[static_cast<std::size_t>(std::clamp(level - 5, 0, 15))]);
  if (engine::Button* accept = UIPanelLookup::ButtonOf(panel, "GetRewardButton")) {
    accept->onClick.RemoveAllListeners();
    accept->onClick.AddListener([this] { GetNewCubePanelRewardWithAd(); });
  }
  if (engine::Button* no = UIPanelLookup::ButtonOf(panel, "NoThanksButton")) {
    no->onClick.RemoveAllListeners();
    no->onClick.AddListener([this, panel = engine::Ref<engine::GameObject>(panel)] {
      CloseUIObj(panel.get(), true);
      if (engine::GameObject* d = UIPanelLookup::Child(panel.get(), "NoThanksButton")) d->SetActive(false);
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
  UIPanelLookup::SetText(c ? c->newCubePanel.get() : nullptr, "RewardText", reward);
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
  if (engine::GameObject* d = UIPanelLookup::Child(panel, "NoThanksButton")) d->SetActive(false);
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
  UIPanelLookup::Tint(panel, "CubeObj1", UIPanelLookup::TemplateColor(oldLevel));
  UIPanelLookup::SetText(panel, "CubeObj1/Label", CubeNumberTable::Label(oldLevel));
  UIPanelLookup::Tint(panel, "CubeObj2", UIPanelLookup::TemplateColor(newLevel));
  UIPanelLookup::SetText(panel, "CubeObj2/Label", CubeNumberTable::Label(newLevel));
  UIPanelLookup::SetText(panel, "InfoText", "The smallest cube in the game is now " + CubeNumberTable::Label(newLevel));
  if (engine::Button* accept = UIPanelLookup::ButtonOf(panel, "GetRewardButton")) {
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
    UIPanelLookup::SetText(panel, "FireRateText1", bonus(oldGun->fireRateBoostValue));
    UIPanelLookup::SetText(panel, "DamageText1", bonus(oldGun->damageBoostValue));
    UIPanelLookup::SetText(panel, "FireRangeText1", bonus(oldGun->fireRangeBoostValue));
  }
  UIPanelLookup::SetText(panel, "FireRateText2", bonus(newGun->fireRateBoostValue));
  UIPanelLookup::SetText(panel, "DamageText2", bonus(newGun->damageBoostValue));
  UIPanelLookup::SetText(panel, "FireRangeText2", bonus(newGun->fireRangeBoostValue));
  UIPanelLookup::SetText(panel, "InfoText", "LEVEL " + std::to_string(newGun->level) + " GUN");
  if (engine::Button* close = UIPanelLookup::ButtonOf(panel, "CloseButton")) {
    close->onClick.RemoveAllListeners();
    close->onClick.AddListener([this, ref = engine::Ref<engine::GameObject>(panel)] { CloseUIObj(ref.get(), true); });
  }
}
