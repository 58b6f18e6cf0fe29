/*
 * Works by polling: each LateUpdate reads GeneralControl, adds the bits of actions it finds done
 * to doneHints, and shows the hint still open for the current section. Start loads the saved bits
 * first, and bits are only ever added after that. The component switches itself off outside levels
 * 1 to 3 or once all the bits are set.
 */
#include "Scripts/Tutorial/HintLines.h"

#include <algorithm>
#include <array>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Upgrade/GunManager.h"

namespace {
struct HintLine {
  const char* text;
  bool atBottom;
};
// Indexed by the value of Hint, so the order here must follow the enum.
constexpr std::array<HintLine, HintLines::kHintCount> kLines{{
    {"Tap to shoot a cube", false},
    {"Shoot a cube onto its twin to merge", false},
    {"Drag cubes onto the fields to power the gun", false},
    {"Hold and drag to steer", true},
}};
// Four hints give binary 1111, which is 15.
constexpr int kAllDone = (1 << HintLines::kHintCount) - 1;
}  // namespace

const char* HintLines::Line(Hint hint) { return kLines[static_cast<int>(hint)].text; }

void HintLines::Start() {
  // shown_ is empty already, but a panel left active in the scene still gets hidden, because Show
  // compares the panel's state too.
  Show(std::nullopt);
  const LevelManager* levels = LevelManager::Instance();
  const int level = levels ? levels->levelNumber : 0;
  doneHints = SavedKeys::Read(SavedKeys::tutorialHintsDone);
  // Later levels, and a player who has done everything, never see a line.
  if (level < 1 || level > kLastHintLevel || (doneHints & kAllDone) == kAllDone) SetEnabled(false);
}

void HintLines::LateUpdate() {
  const GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr) return;
  const int before = doneHints;
  ObserveActions(*control);
  // Saved only when a bit was added, not on every frame.
  if (doneHints != before) SavedKeys::Write(SavedKeys::tutorialHintsDone, doneHints);
  const GameManager* game = GameManager::Instance();
  Show(game && game->levelEnd ? std::nullopt : HintFor(*control));
  // With every bit set HintFor has nothing to offer in any section, so the Show above has already
  // hidden the line.
  if ((doneHints & kAllDone) == kAllDone) SetEnabled(false);
}

void HintLines::ObserveActions(const GeneralControl& control) {
  using Section = GeneralControl::SectionType;
  auto mark = [this](Hint hint) { doneHints |= Bit(hint); };
  const auto& field = control.cubeListInMergeField;
  if (control.sectionType == Section::MergeSection) {
    // Checked before lastHeld_ is replaced: if the next cube comes to hand in the frame the last
    // one reaches the field, the shot still counts. An empty hand leaves lastHeld_ alone, so a
    // cube in flight is remembered.
    if (lastHeld_ && std::find(field.begin(), field.end(), lastHeld_) != field.end()) mark(Hint::Shoot);
    if (control.currentCubeObj) lastHeld_ = control.currentCubeObj;
    if (!IsDone(Hint::Merge) &&
        std::any_of(field.begin(), field.end(), [](const engine::Ref<Cube>& c) { return c && c->isNewMergedCube; }))
      mark(Hint::Merge);
  }
  if (control.sectionType == Section::UpgradeSection && control.gunManager &&
      control.gunManager->FilledFieldCount() > 0)
    mark(Hint::LayCubes);
  if (control.IsRunnerGameplayActive() && control.moveFactorX != 0.f) mark(Hint::Steer);
}

std::optional<HintLines::Hint> HintLines::HintFor(const GeneralControl& control) const {
  using Section = GeneralControl::SectionType;
  switch (control.sectionType) {
    case Section::MergeSection:
      // Aiming first, with a cube in hand; merging once a cube has been shot.
      if (!IsDone(Hint::Shoot)) return control.currentCubeObj ? std::optional(Hint::Shoot) : std::nullopt;
      return IsDone(Hint::Merge) ? std::nullopt : std::optional(Hint::Merge);
    case Section::UpgradeSection:
      return IsDone(Hint::LayCubes) ? std::nullopt : std::optional(Hint::LayCubes);
    case Section::RunSection:
      return IsDone(Hint::Steer) ? std::nullopt : std::optional(Hint::Steer);
  }
  return std::nullopt;
}

void HintLines::Show(std::optional<Hint> hint) {
  // Skips the work only if the panel's visibility agrees as well, so a panel switched on or off
  // elsewhere is corrected on the next call.
  if (hint == shown_ && (hintPanel == nullptr || hintPanel->activeSelf() == hint.has_value())) return;
  shown_ = hint;
  if (hint && hintText) hintText->text = Line(*hint);
  if (!hintPanel) return;
  if (hint) {
    if (auto* rect = hintPanel->GetComponent<engine::RectTransform>())
      rect->Apply(kLines[static_cast<int>(*hint)].atBottom ? bottomLayout : topLayout);
  }
  hintPanel->SetActive(hint.has_value());
}
