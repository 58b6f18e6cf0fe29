// UIManager's rate-us panel: the star rating asked for at a level end, which sends four or
// five stars to the store page and thanks the player for fewer.
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Log/Log.h"
#include "Engine/UI/Button.h"
#include "Platform/Store/StorePage.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/UI/UIManager.h"

namespace {

// Runs the rating from the level end to its dismissal. OpenRateUsPanel wires the stars, then shows
// the panel or marks it pending for the success panel's exit. FillStar records the pressed star,
// and IERateGame reads it to choose between thanks and store. Closing by either button ends in
// OnRateUsDismissed, which resets the look and runs the stored follow-up once.
constexpr float kThanksSeconds = 1.25f;
// Counted from the start of the closing, so the rating page returns 1.25 + 0.5 = 1.75 seconds
// after the thanks appeared.
constexpr float kRestoreRatingPageSeconds = 0.5f;
// Star indices from here on (four and five stars) go to the store page.
constexpr int kFirstStoreStarIndex = 3;

CanvasManager* Canvas() { return CanvasManager::Instance(); }

engine::GameObject* RatingPage() {
  CanvasManager* c = Canvas();
  return c ? c->rateUsPanelRatePanelObj.get() : nullptr;
}

engine::Button* RatingPageButton(std::string_view name) {
  engine::GameObject* page = RatingPage();
  // The button is found by its object's name directly from the rating page, so renaming it in the
  // scene gives null here; callers check for that.
  engine::Transform* t = page ? page->transform().Find(name) : nullptr;
  return t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
}

engine::Button* RateButton() { return RatingPageButton("RateButton"); }

void ShowRatingPage(bool rating) {
  CanvasManager* c = Canvas();
  if (c == nullptr) return;
  // The two pages swap: showing one always hides the other.
  if (c->rateUsPanelRatePanelObj) c->rateUsPanelRatePanelObj->SetActive(rating);
  if (c->rateusPanelThanksPanelObj) c->rateusPanelThanksPanelObj->SetActive(!rating);
}

void ShowFilledPicture(const engine::Ref<engine::GameObject>& star, bool shown) {
  if (star && star->transform().childCount() > 0) star->transform().GetChild(0)->gameObject().SetActive(shown);
}

}  // namespace

void UIManager::ConnectRateUsPanel() {
  _rateUsLevelFinished = GameManager::onLevelFinished.Subscribe([this] { OpenRateUsPanel(); });
}

void UIManager::OpenRateUsPanel() {
  if (!isOpenRateUsPanel) return;
  // The stars are collected before either branch, because the reset in ShowRateUsPanel empties the
  // pictures in this list.
  SetupRateUsStarListeners();
  const GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  if (game->levelSuccess) {
    // HandleSuccessPanelContinue reads and clears this when the player leaves the success panel.
    _pendingRateUsPanel = true;
  } else {
    ShowRateUsPanel();
  }
}

void UIManager::SetupRateUsStarListeners() {
  // Rebuilt from nothing each time, so a second level end does not list a star twice.
  _rateUsPanelStarsList.clear();
  CanvasManager* c = Canvas();
  if (c == nullptr || !c->rateUsPanelStarsObj) return;
  engine::Transform& stars = c->rateUsPanelStarsObj->transform();
  for (int i = 0; i < stars.childCount(); ++i) {
    engine::GameObject& star = stars.GetChild(i)->gameObject();
    // Children without a button are listed too, which keeps `i` equal to the star's place in the
    // list.
    _rateUsPanelStarsList.emplace_back(&star);
    if (auto* button = star.GetComponent<engine::Button>()) {
      button->onClick.RemoveAllListeners();
      button->onClick.AddListener([this, i] { FillStar(i, _rateUsPanelStarsList); });
    }
  }
}

void UIManager::ShowRateUsPanel() {
  CanvasManager* c = Canvas();
  if (c == nullptr || !c->rateUsPanelObj) {
    engine::Log::Warning("UIManager: no rate-us panel in this scene");
    // Whatever waits on the panel (the next level after a success) must not be lost with it.
    OnRateUsDismissed();
    return;
  }
  // Runs before the opening, so the panel starts from its full scale with empty stars.
  ResetRateUsPanelVisualState();
  OpenUIObj(c->rateUsPanelObj.get(), true);
  SetupRateUsPanelButtons();
}

void UIManager::ResetRateUsPanelVisualState() {
  if (CanvasManager* c = Canvas(); c && c->rateUsPanelObj) {
    engine::Transform& tr = c->rateUsPanelObj->transform();
    // A closing tween still running would go on shrinking the panel after its scale is restored.
    engine::Tweens::Kill(tr);
    tr.SetLocalScale(GetUIPanelRestScale(*c->rateUsPanelObj));
  }
  ShowRatingPage(true);
  lastPressedRateStarIndex = 0;
  for (const auto& star : _rateUsPanelStarsList) ShowFilledPicture(star, false);
}

void UIManager::SetupRateUsPanelButtons() {
  engine::Button* rate = RateButton();
  engine::Button* later = RatingPageButton("LaterButton");
  if (rate) {
    rate->onClick.RemoveAllListeners();
    // Usable once a star is pressed.
    rate->interactable = false;
    rate->onClick.AddListener([this] { RateGame(); });
  }
  if (later) {
    later->onClick.RemoveAllListeners();
    later->onClick.AddListener([this] {
      CanvasManager* c = Canvas();
      CloseUIObj(c ? c->rateUsPanelObj.get() : nullptr, true,
                 [self = engine::Ref<UIManager>(this)] {
                   // The closing may finish after the manager is gone, so the Ref is tested before
                   // use.
                   if (self) self->OnRateUsDismissed();
                 });
    });
  }
}

void UIManager::FillStar(int index, const std::vector<engine::Ref<engine::GameObject>>& stars) {
  // All stars are emptied first, so going from the fifth star to the third leaves only indices 0
  // to 2 filled.
  for (const auto& star : stars) ShowFilledPicture(star, false);
  for (int i = 0; i <= index && i < static_cast<int>(stars.size()); ++i) ShowFilledPicture(stars[i], true);
  if (engine::Button* rate = RateButton()) rate->interactable = true;
  lastPressedRateStarIndex = index;
  engine::Log::Info("FillStar " + std::to_string(index));
}

void UIManager::RateGame() {
  // One rating per showing: a second press while the panel goes must not rate again.
  if (engine::Button* rate = RateButton()) rate->interactable = false;
  StartCoroutine(IERateGame());
}

engine::Routine UIManager::IERateGame() {
  CanvasManager* c = Canvas();
  // Held in a Ref of its own, because the routine uses it again after a wait.
  const engine::Ref<engine::GameObject> panel = c ? c->rateUsPanelObj : nullptr;
  auto dismissed = [self = engine::Ref<UIManager>(this)] {
    if (self) self->OnRateUsDismissed();
  };
  // Index 2, the third star, still gets the thanks page; index 3, the fourth, goes to the store.
  if (lastPressedRateStarIndex < kFirstStoreStarIndex) {
    ShowRatingPage(false);
    co_await engine::Wait(kThanksSeconds);
    CloseUIObj(panel.get(), true, dismissed);
    co_await engine::Wait(kRestoreRatingPageSeconds);
    // Puts the rating page back for the next showing.
    ShowRatingPage(true);
  } else {
    platform::StorePage::Current().Open();
    CloseUIObj(panel.get(), true, dismissed);
  }
  lastPressedRateStarIndex = 0;
}

void UIManager::OnRateUsDismissed() {
  ResetRateUsPanelVisualState();
  std::function<void()> action = std::move(_onRateUsDismissed);
  // A moved-from std::function has no guaranteed state, so it is emptied explicitly. Doing this
  // before the action runs means a second dismissal finds nothing to repeat.
  _onRateUsDismissed = nullptr;
  // After a loss nothing is stored, and the panel simply goes away.
  if (action) action();
}
