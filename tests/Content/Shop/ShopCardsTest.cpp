// The row of gun cards in the upgrade section: what each card shows for the player's saved
// progress and while the fields open models, and that the row never stands in the way of a
// published control.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Engine/Core/Screen.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectTransform.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

constexpr const char* kRow = "GunShopCards/Cards";

class ShopCardsTest : public LevelSceneFixture {
 protected:
  void EnterUpgradeSection(int savedHighestGun) {
    Enter([savedHighestGun](engine::SettingsStore& store) { store.SetInt("highestOpenedGunLevel", savedHighestGun); });
    BeginUpgradeSection();
  }

  static engine::GameObject* Row() { return GameTestDriver::FindPath("Canvas", kRow); }

  // What each card shows, model 1 first: L locked, S for sale, O owned, E equipped; '!' for a
  // card showing a mix of looks no state has.
  static std::string Shown() {
    std::string shown;
    engine::GameObject* row = Row();
    if (row == nullptr) return "no row";
    for (int i = 0; i < row->transform().childCount(); ++i) {
      engine::Transform& card = *row->transform().GetChild(i);
      const auto active = [&card](const char* path) {
        engine::Transform* t = card.Find(path);
        return t != nullptr && t->gameObject().activeInHierarchy();
      };
      const bool opened = active("OpenedItem"), closed = active("ClosedItem");
      const bool price = active("OpenedItem/MoneyTextObj"), owned = active("OpenedItem/OwnedTextObj"),
                 equipped = active("OpenedItem/EquippedTextObj");
      const int marks = int{price} + int{owned} + int{equipped};
      if (closed && !opened) {
        shown += 'L';
      } else if (opened && !closed && marks == 1) {
        shown += price ? 'S' : owned ? 'O' : 'E';
      } else {
        shown += '!';
      }
    }
    return shown;
  }
};

struct SavedCase {
  int savedHighestGun;
  const char* shown;
};
void PrintTo(const SavedCase& c, std::ostream* os) { *os << "saved highest gun " << c.savedHighestGun; }

class ShopCardsSavedTest : public ShopCardsTest, public testing::WithParamInterface<SavedCase> {};

TEST_P(ShopCardsSavedTest, CardsShowTheSavedProgressWithTheFirstModelMounted) {
  EnterUpgradeSection(GetParam().savedHighestGun);
  EXPECT_EQ(Shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    SavedGuns, ShopCardsSavedTest,
    testing::Values(SavedCase{1, "ESLLLLLL"},   // a fresh player
                    SavedCase{4, "EOOOSLLL"},   // earlier levels' models stay owned; each level starts on the first
                    SavedCase{8, "EOOOOOOO"},   // every model reached: nothing left for sale
                    SavedCase{0, "ESLLLLLL"},   // a damaged save counts as the first model, as the gun display does
                    SavedCase{-5, "ESLLLLLL"},
                    SavedCase{40, "EOOOOOOO"}),  // beyond the last model
    [](const testing::TestParamInfo<SavedCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ShopCardsTest, CardsFollowTheModelsTheFieldsOpenAndShowOnlyInTheUpgradeSection) {
  Enter([](engine::SettingsStore& store) { store.SetInt("highestOpenedGunLevel", 2); });
  ASSERT_NE(Row(), nullptr);
  EXPECT_FALSE(Row()->activeInHierarchy()) << "the merge section";
  BeginUpgradeSection();
  EXPECT_TRUE(Row()->activeInHierarchy());
  EXPECT_EQ(Shown(), "EOSLLLLL");

  GunManager* guns = GunManager::Instance();
  ASSERT_NE(guns, nullptr);
  UpgradeField& field = *guns->fireRangeUpgradeField;
  Cube* cube = FieldCube(10, field.transform().position());
  field.PutCubeinField(cube);  // one level 10 cube alone opens model 4
  game.driver.RunSeconds(1.f);
  ASSERT_EQ(guns->currentGun->level, 4);
  EXPECT_EQ(Shown(), "OOOESLLL");
  field.RemoveCubeFromField();  // taken off: back to the first, the fourth stays owned
  engine::DestroyImmediate(&cube->gameObject());
  game.driver.RunSeconds(1.f);
  EXPECT_EQ(Shown(), "EOOOSLLL");

  control->RunnerSection();
  game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(Row()->activeInHierarchy()) << "the runner section";
}

engine::Vector2 ScreenPoint(engine::Vector2 viewport) {
  return {viewport.x * static_cast<float>(engine::Screen::width()),
          viewport.y * static_cast<float>(engine::Screen::height())};
}

TEST_F(ShopCardsTest, NoPublishedControlPointFallsOnTheCards) {
  EnterUpgradeSection(3);
  engine::GameObject* row = Row();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->activeInHierarchy());
  const engine::Rect rowRect = row->GetComponent<engine::RectTransform>()->GetScreenRect();
  ASSERT_GT(rowRect.width, 0.f);
  // Whether a press at a screen point lands on the row.
  const auto takenByRow = [row](engine::Vector2 screen) {
    std::vector<engine::UIRaycastResult> hits;
    engine::EventSystem::RaycastAll(screen, hits);
    for (const auto& hit : hits) {
      for (const engine::Transform* t = &hit.gameObject->transform(); t != nullptr; t = t->parent()) {
        if (t == &row->transform()) return true;
      }
    }
    return false;
  };
  for (const auto& [name, point] : controls.points()) {
    const engine::Vector2 screen = ScreenPoint(point);
    EXPECT_FALSE(rowRect.Contains(screen)) << name << " lies under the cards";
    EXPECT_FALSE(takenByRow(screen)) << name;
  }
  // Not even a press that strays onto a card is taken from the cube or field below it.
  for (int i = 0; i < row->transform().childCount(); ++i) {
    const engine::Rect r = row->transform().GetChild(i)->gameObject().GetComponent<engine::RectTransform>()->GetScreenRect();
    for (const engine::Vector2 p : {engine::Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f},
                                    engine::Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.2f}}) {
      EXPECT_FALSE(takenByRow(p)) << "card " << i + 1;
    }
  }
}

}  // namespace
