#include "Content/Scenes/Level/ShopCardsBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Content/Templates/GameTemplates.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Outline.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Shop/ShopItem.h"
#include "Scripts/Upgrade/GunManager.h"

namespace {

using engine::Color;
using engine::RectLayout;

// A model's price grows with the upgrade total it opens at.
constexpr int kPricePerOpeningPoint = 10;
// The row lies in the band between the near end of the merge field and the tops of the
// upgrade fields, as the upgrade camera sees them; anchored to the screen's height so that it
// keeps to that band on taller and shorter screens.
constexpr float kRowHeightAnchor = 0.465f;
constexpr float kRowWidth = 1040.f, kRowHeight = 112.f, kCardGap = 10.f;

// What the saved or the live progress makes of one model's card.
struct CardProgress {
  int highestOpened;  // the highest model the player has reached, 1 at least
  int mounted;        // the model on the display now
};

void SetState(ShopItem& card, int level, const CardProgress& progress) {
  card.isPurchased = level <= progress.highestOpened;
  card.isOpened = level <= progress.highestOpened + 1;
  card.isEquipped = level == progress.mounted;
}

// Keeps the cards with the upgrade section: shown while it lasts, and their states following
// the models the fields open while the player lays cubes.
class GunShopCards : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> row;
  std::vector<engine::Ref<ShopItem>> cards;  // model 1 first
  CardProgress shown{1, 1};

  GunShopCards() = default;
  GunShopCards(const GunShopCards&) = default;
  ~GunShopCards() override = default;

  void Update() override {
    const GeneralControl* control = GeneralControl::Instance();
    const bool upgrading = control && control->sectionType == GeneralControl::SectionType::UpgradeSection;
    if (row && row->activeSelf() != upgrading) row->SetActive(upgrading);
    // The display has no model until it has started; until then the saved progress stands.
    GunManager* guns = GunManager::Instance();
    if (guns == nullptr || !guns->currentGun) return;
    const CardProgress live{std::max(1, guns->highestOpenedGunLevel), guns->currentGun->level};
    if (live.highestOpened == shown.highestOpened && live.mounted == shown.mounted) return;
    shown = live;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      if (!cards[i]) continue;
      SetState(*cards[i], static_cast<int>(i) + 1, shown);
      cards[i]->UpdateItem();
    }
  }
};

Color BodyColor(const Gun& gun) {
  engine::Transform* body = gun.transform().Find("Body");
  const auto* renderer = body ? body->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
  const auto material = renderer ? renderer->sharedMaterial() : nullptr;
  return material ? material->color() : Color::white;
}

engine::Text* Label(const char* name, engine::Transform& parent, const RectLayout& layout, std::string text,
                    float size, Color color) {
  engine::Text* label = SceneUI::CreateText(name, parent, layout, std::move(text), size);
  label->color = color;
  label->wordWrap = false;
  label->autoSize = true;
  return label;
}

// Pictures only: a card that took presses would swallow the press on a cube lying above it
// or the release of a cube carried across it.
engine::Image* Picture(const char* name, engine::Transform& parent, const RectLayout& layout, Color color) {
  engine::Image* image = SceneUI::CreateImage(name, parent, layout, color);
  image->raycastTarget = false;
  return image;
}

ShopItem* BuildCard(engine::Transform& row, const Gun& gun, float x, float width, float firstDamageBoost) {
  const Color dark(0.15f, 0.17f, 0.22f, 1.f);
  engine::Image* face = Picture(("GunCard" + std::to_string(gun.level)).c_str(), row,
                                RectLayout::Centered({width, kRowHeight}, {x, 0.f}), Color(1.f, 1.f, 1.f, 0.92f));
  auto* outline = face->gameObject().AddComponent<engine::Outline>();
  outline->effectColor = Color(1.f, 0.8f, 0.1f, 1.f);
  outline->effectDistance = {4.f, -4.f};
  ShopItem* card = face->gameObject().AddComponent<ShopItem>();
  card->thrownManPrefab = &gun.gameObject();

  const float w = width - 8.f;
  engine::GameObject* opened = SceneUI::CreateRect("OpenedItem", face->transform(), RectLayout::Stretch());
  Label("Title", opened->transform(), RectLayout::Centered({w, 26.f}, {0.f, 39.f}), "GUN " + std::to_string(gun.level),
        22.f, dark);
  // The model's body and barrel in its own paint, as the new-gun panel draws a gun.
  const Color paint = BodyColor(gun);
  engine::Image* icon = Picture("Icon", opened->transform(), RectLayout::Centered({40.f, 24.f}, {-14.f, 14.f}), paint);
  Picture("Barrel", icon->transform(), RectLayout::At({1.f, 0.5f}, {20.f, 3.f}, {40.f, 10.f}),
          Color(paint.r * 0.55f, paint.g * 0.55f, paint.b * 0.55f, 1.f));
  card->powerPropertyText = Label("PowerText", opened->transform(), RectLayout::Centered({w, 22.f}, {0.f, -10.f}), "",
                                  18.f, dark);
  const RectLayout status = RectLayout::Centered({w, 30.f}, {0.f, -37.f});
  engine::Image* tag = Picture("MoneyTextObj", opened->transform(), status, Color(1.f, 0.8f, 0.1f, 1.f));
  card->moneyText = Label("MoneyText", tag->transform(), RectLayout::Stretch(), "", 24.f, dark);
  card->moneyTextObj = &tag->gameObject();
  card->ownedTextObj = &Label("OwnedTextObj", opened->transform(), status, "OWNED", 20.f, Color(0.1f, 0.55f, 0.25f, 1.f))
                            ->gameObject();
  card->equippedTextObj =
      &Label("EquippedTextObj", opened->transform(), status, "EQUIPPED", 20.f, Color(0.1f, 0.45f, 0.9f, 1.f))
           ->gameObject();
  card->openedItem = opened;

  engine::Image* closed = Picture("ClosedItem", face->transform(), RectLayout::Stretch(4.f), Color(0.35f, 0.38f, 0.45f, 1.f));
  Label("LockText", closed->transform(), RectLayout::Centered({w, 60.f}, {0.f, 8.f}), "?", 52.f, Color::white);
  Label("Title", closed->transform(), RectLayout::Centered({w, 26.f}, {0.f, -36.f}), "GUN " + std::to_string(gun.level),
        20.f, Color(0.85f, 0.87f, 0.9f, 1.f));
  card->closedItem = &closed->gameObject();

  const float opening = gun.openingLevel;
  card->price = static_cast<int>(opening * opening * opening) * kPricePerOpeningPoint;
  // The model's damage bonus against the first model's.
  card->powerPropertyFactor = firstDamageBoost > 0.f ? gun.damageBoostValue / firstDamageBoost : 1.f;
  return card;
}

}  // namespace

void ShopCardsBuilder::Build(LevelSceneParts& parts) {
  const std::vector<engine::Ref<Gun>>& guns = GameTemplates::Get().guns;
  engine::GameObject* holder = SceneUI::CreateRect("GunShopCards", parts.canvas->transform(), RectLayout::Stretch());
  engine::GameObject* row = SceneUI::CreateRect(
      "Cards", holder->transform(), RectLayout::At({0.5f, kRowHeightAnchor}, {0.f, 0.f}, {kRowWidth, kRowHeight}));
  auto* keeper = holder->AddComponent<GunShopCards>();
  keeper->row = row;
  if (guns.empty()) return;

  // The display starts every level with the first model; the fields it opens later come in
  // through the keeper.
  keeper->shown = {std::max(1, SavedKeys::Read(SavedKeys::highestOpenedGunLevel)), 1};
  const float count = static_cast<float>(guns.size());
  const float pitch = std::min(kRowWidth / count, 130.f);
  const float firstDamageBoost = guns.front() ? guns.front()->damageBoostValue : 0.f;
  for (std::size_t i = 0; i < guns.size(); ++i) {
    if (!guns[i]) {
      keeper->cards.emplace_back();
      continue;
    }
    const float x = (static_cast<float>(i) - (count - 1.f) * 0.5f) * pitch;
    ShopItem* card = BuildCard(row->transform(), *guns[i], x, pitch - kCardGap, firstDamageBoost);
    SetState(*card, static_cast<int>(i) + 1, keeper->shown);
    keeper->cards.emplace_back(card);
  }
  row->SetActive(false);
}
