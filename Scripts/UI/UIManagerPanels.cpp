// UIManager's information and offer panels: new cube (with its reward), smallest cube, new gun.
#include <algorithm>
#include <functional>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/UI/Panel.h"
#include "Scripts/Utils/CubeNumberTable.h"
#include "Engine/Log/LogFormat.h"

namespace {

// Fills and wires the three information panels, each opened through OpenUIObj and closed by its
// own button through CloseUIObj. The new-cube panel rolls its reward on opening and keeps it in
// two member counts, which the row of pictures shows and the later grant spends. Declining that
// reward leads on to the smallest-cube panel, which opens after a short wait if GeneralControl
// allows it. Missing canvases, panels or labels are skipped.
CanvasManager* Canvas() { return CanvasManager::Instance(); }

// A cube picture: the image takes the cube's colour, its first two labels the cube's number.
void ShowCube(const engine::Ref<engine::GameObject>& cubeObj, engine::Color color, const std::string& label) {
  if (!cubeObj) return;
  if (auto* image = cubeObj->GetComponent<engine::Image>()) image->color = color;
  // Inactive labels are included, so a hidden one is not left with an old number. Labels after the
  // second keep their text.
  const auto labels = cubeObj->GetComponentsInChildren<engine::Text>(true);
  for (std::size_t i = 0; i < labels.size() && i < 2; ++i) labels[i]->text = label;
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
  if (label) label->text = std::move(text);
}

// The main colour of the cube template of a level; white for a level without one.
engine::Color TemplateColor(const GeneralControl& control, int level) {
  // Levels start at 1, so level 1 reads entry 0. The range is tested before the entry itself,
  // which may also be empty.
  if (level < 1 || level > static_cast<int>(control.cubePrefabList.size()) || !control.cubePrefabList[level - 1]) {
    return engine::Color::white;
  }
  return control.cubePrefabList[level - 1]->color();
}

}  // namespace

void UIManager::OpenNewCubeUIObj(const std::string& cubeLevelString, engine::Color color,
                                 int highestOpenedCubeLevel) {
  CanvasManager* c = Canvas();
  engine::GameObject* panelObj = c ? c->newCubePanel.get() : nullptr;
  Panel* panel = PanelOf(c ? c->newCubePanel : nullptr);
  if (panelObj == nullptr) return;
  OpenUIObj(panelObj, true, newCubeNoThanksButton.get());
  // Each opening rolls afresh, replacing whatever an earlier showing offered.
  SetNewCubePanelRewards();
  if (panel) {
    ShowCube(panel->cubeObj1, color, cubeLevelString);
    // An empty list gives -1 and skips the greeting, as std::clamp needs its upper bound to be no
    // less than its lower.
    const int last = static_cast<int>(greetingTextList.size()) - 1;
    if (last >= 0) {
      // Level 5 and below take the first greeting and each level above it the next, until the last
      // repeats: with four greetings, level 7 takes index 2 and level 12 gives 7, held to 3.
      SetText(panel->greetingText,
              greetingTextList[static_cast<std::size_t>(std::clamp(highestOpenedCubeLevel - 5, 0, last))]);
    }
  }
  Rewire(newCubeGetRewardButton, [this] { GetNewCubePanelRewardWithAd(); });
  Rewire(newCubeNoThanksButton, [this, ref = engine::Ref<engine::GameObject>(panelObj)] {
    CloseUIObj(ref.get(), true);
    if (newCubeNoThanksButton) newCubeNoThanksButton->gameObject().SetActive(false);
    OpenMinOpenedCubeLevelPanel();
  });
}

void UIManager::SetNewCubePanelRewards() {
  // The counts and the old pictures are cleared together, so what is shown and what can be granted
  // stay in step.
  newCubePanelRainbowCubeRewardCount = 0;
  newCubePanelBombCubeRewardCount = 0;
  if (newCubeRewardContent) {
    for (engine::Transform* child : newCubeRewardContent->transform().children()) engine::Destroy(&child->gameObject());
  }
  engine::Random& rng = engine::Random::Shared();
  const FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance();
  const bool moreBombs = flags != nullptr && flags->isMoreBombRewardVersion;
  // Both rolls are made up front; the branches below draw further numbers only where they need
  // them.
  const float r1 = rng.Range(0.f, 1.f);
  const float r2 = rng.Range(0.f, 1.f);
  int rainbow = 0, bomb = 0;
  // Chances without the flag: 25% one rainbow, 25% one bomb, 32.5% one of each and 17.5% two
  // bombs. For example, r1 = 0.7 with r2 = 0.6 gives one of each.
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
    // Chances with the flag: 17.5% one rainbow, 17.5% one bomb, 32.5% one of each, about 24.4% a
    // rainbow with two bombs, and about 4.1% each for two or three bombs alone. Changing one
    // threshold shifts the share of every branch after it.
    rainbow = bomb = 1;
  } else if (rng.Range(0.f, 1.f) <= 0.75f) {
    rainbow = 1;
    bomb = 2;
  } else {
    bomb = rng.Range(0.f, 1.f) <= 0.5f ? 2 : 3;
  }
  newCubePanelRainbowCubeRewardCount = rainbow;
  newCubePanelBombCubeRewardCount = bomb;
  // Every branch gives at least one cube, so this is 1 or 2.
  const int items = (rainbow >= 1 ? 1 : 0) + (bomb >= 1 ? 1 : 0);
  int slot = 0;
  // The slot moves on only if a rainbow is shown, so bombs alone take slot 0 of 1 and sit in the
  // middle.
  if (rainbow >= 1) AddRewardItem(newCubeRewardContent.get(), giftRainbowCubeUIObjPrefab.get(), rainbow, slot++, items);
  if (bomb >= 1) AddRewardItem(newCubeRewardContent.get(), giftBombCubeUIObjPrefab.get(), bomb, slot++, items);
}

void UIManager::AddRewardItem(engine::GameObject* content, const engine::GameObject* templ, int count, int slot,
                              int slots) {
  if (templ == nullptr || content == nullptr) return;
  engine::GameObject* item = engine::Instantiate(templ, &content->transform());
  // A row centred in the list, one item's width and a gap apart.
  if (auto* rect = item->GetComponent<engine::RectTransform>()) {
    const float pitch = rect->sizeDelta.x * 1.25f;
    // With a width of 100 the pitch is 125: two items land at -62.5 and 62.5, three at -125, 0 and
    // 125, and a single one at 0.
    rect->SetAnchoredPosition({(static_cast<float>(slot) - 0.5f * static_cast<float>(slots - 1)) * pitch, 0.f});
  }
  if (auto* label = item->GetComponentInChildren<engine::Text>(true)) label->text = std::to_string(count);
}

void UIManager::GetNewCubePanelRewardWithAd() {
  RequestReward([this](bool ok) { GetNewCubePanelReward(ok); }, "NewCubePanelReward");
}

void UIManager::GetNewCubePanelReward(bool isSuccess) {
  GeneralControl* control = GeneralControl::Instance();
  // On a refusal the panel and the rolled counts stay as they are, so the player can still ask
  // again or decline.
  if (!isSuccess || control == nullptr) return;
  for (int pass = 0; pass < 2; ++pass) {
    const bool rainbow = pass == 0;
    // A reference, so clearing it at the end of the pass clears the member itself.
    int& count = rainbow ? newCubePanelRainbowCubeRewardCount : newCubePanelBombCubeRewardCount;
    const Cube* templ = rainbow ? control->rainbowCubePrefab.get() : control->bombCubePrefab.get();
    for (int i = 0; templ && i < count; ++i) {
      engine::GameObject* copy = engine::Instantiate(&templ->gameObject());
      // Switched off before it is stacked, so the copy does not appear loose in the scene.
      copy->SetActive(false);
      control->StackCube(rainbow ? CubeSpawner::CubeType::RainbowCube : CubeSpawner::CubeType::BombCube,
                         copy->GetComponent<Cube>());
    }
    // The reward is spent here, so a second press while the panel is closing grants no more cubes.
    // It is cleared even when the template is missing.
    count = 0;
  }
  CanvasManager* c = Canvas();
  CloseUIObj(c ? c->newCubePanel.get() : nullptr, true);
  if (newCubeNoThanksButton) newCubeNoThanksButton->gameObject().SetActive(false);
  if (GameManager* game = GameManager::Instance()) game->hasWatchedRewardedAd = true;
}

void UIManager::OpenMinOpenedCubeLevelPanel() {
  GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr || !control->canOpenMinCanOpenedCubeLevelPanel) return;
  StartCoroutine(IEOpenMinPanel());
}

engine::Routine UIManager::IEOpenMinPanel() {
  // Control, canvas and panel are looked up only after this wait, as the scene may change while it
  // runs.
  co_await engine::Wait(0.7f);
  GeneralControl* control = GeneralControl::Instance();
  CanvasManager* c = Canvas();
  engine::GameObject* panelObj = c ? c->minCanOpenCubePanel.get() : nullptr;
  if (control == nullptr || panelObj == nullptr) co_return;
  OpenUIObj(panelObj, true);
  Panel* panel = panelObj->GetComponent<Panel>();
  if (panel == nullptr) co_return;
  const int oldLevel = static_cast<int>(control->lastMinCanOpenCubeLevel);
  const int newLevel = static_cast<int>(control->minCanOpenCubeLevel2);
  // The first picture shows the old smallest cube and the second the new one, each coloured from
  // its template.
  ShowCube(panel->cubeObj1, TemplateColor(*control, oldLevel), CubeNumberTable::Label(oldLevel));
  ShowCube(panel->cubeObj2, TemplateColor(*control, newLevel), CubeNumberTable::Label(newLevel));
  SetText(panel->infoText, "The smallest cube in the game is now " + CubeNumberTable::Label(newLevel));
  if (engine::Button* accept = panel->getRewardButton.get()) {
    // Two listeners are added to this button, so the old ones are removed once, before both.
    accept->onClick.RemoveAllListeners();
    accept->onClick.AddListener([] {
      // The new smallest cube takes effect on the press, not when the panel opens, and
      // GeneralControl is looked up at that moment.
      if (GeneralControl* gc = GeneralControl::Instance()) gc->SetSmallestCube();
    });
    accept->onClick.AddListener(
        [this, ref = engine::Ref<engine::GameObject>(panelObj)] { CloseUIObj(ref.get(), true); });
  }
}

void UIManager::OpenNewGunPanel(const Gun* oldHighestOpenedGun, const Gun* newHighestOpenedGun) {
  CanvasManager* c = Canvas();
  engine::GameObject* panelObj = c ? c->newGunPanel.get() : nullptr;
  // The new gun is required, while the older one may be null and is checked where it is used.
  if (panelObj == nullptr || newHighestOpenedGun == nullptr) return;
  OpenUIObj(panelObj, true);
  Panel* panel = panelObj->GetComponent<Panel>();
  if (panel == nullptr) return;
  if (panel->newGunIcon) panel->newGunIcon->sprite = newHighestOpenedGun->gunIcon;
  const auto bonus = [](float v) { return "+" + engine::LogFormat::Float(v); };
  // Without an older gun (the first model) its column stays as the scene left it.
  if (const Gun* old = oldHighestOpenedGun) {
    SetText(panel->newGunPanelFireRateText1, bonus(old->fireRateBoostValue));
    SetText(panel->newGunPanelDamageText1, bonus(old->damageBoostValue));
    SetText(panel->newGunPanelFireRangeText1, bonus(old->fireRangeBoostValue));
  }
  // The second column belongs to the new gun, the first to the older one.
  SetText(panel->newGunPanelFireRateText2, bonus(newHighestOpenedGun->fireRateBoostValue));
  SetText(panel->newGunPanelDamageText2, bonus(newHighestOpenedGun->damageBoostValue));
  SetText(panel->newGunPanelFireRangeText2, bonus(newHighestOpenedGun->fireRangeBoostValue));
  SetText(panel->infoText, "LEVEL " + std::to_string(newHighestOpenedGun->level) + " GUN");
  Rewire(panel->getRewardButton, [this, ref = engine::Ref<engine::GameObject>(panelObj)] { CloseUIObj(ref.get(), true); });
}
