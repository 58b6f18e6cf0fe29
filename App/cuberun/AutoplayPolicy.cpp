#include "App/cuberun/AutoplayPolicy.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Log/Log.h"
#include "Engine/Log/LogFormat.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/RaycastHit.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Button.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalSection.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/UI/Panel.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"

namespace cuberun {
namespace {

using Phase = engine::PointerPhase;
using Section = GeneralControl::SectionType;

// A panel pops in over half a second; a press before it has grown may miss its button.
constexpr int kPanelSettleFrames = 45;
// After a shot the next cube comes 0.3 s later (0.45 s in the boost).
constexpr int kShotPauseFrames = 6;
// The upgrade camera flies for 1 s and the fields wake 0.55 s into the section.
constexpr int kUpgradeSettleFrames = 110;
// A carried cube lands and the field takes it.
constexpr int kAfterCarryFrames = 20;
constexpr int kCarrySteps = 12;
constexpr int kFieldAttempts = 6;
constexpr int kAfterStartFrames = 30;
// The black transition into the runner section lasts half a second.
constexpr int kRunSettleFrames = 50;
// Where the run is started and steered from: clear of every button.
constexpr engine::Vector2 kRunPress{0.5f, 0.4f};
constexpr float kPointerMargin = 0.05f;
// Steering closes half the gap each frame: the game's answer may lag a frame behind.
constexpr float kSteerGain = 0.5f;
constexpr float kMaxSteerPerFrame = 0.5f;
constexpr float kLookAhead = 25.f;
// A target stays in view until it is this far behind the runner's centre: the runner and
// the target are deep, and turning early into something still alongside is a push-back.
constexpr float kLookBehind = 3.f;
constexpr float kDefaultHalfWidth = 0.6f;

Panel* PanelOf(const engine::Ref<engine::GameObject>& obj) { return obj ? obj->GetComponent<Panel>() : nullptr; }

engine::Button* Accept(const engine::Ref<engine::GameObject>& obj) {
  Panel* p = PanelOf(obj);
  return p ? p->getRewardButton.get() : nullptr;
}

engine::Button* Decline(const engine::Ref<engine::GameObject>& obj) {
  Panel* p = PanelOf(obj);
  return p ? p->noThanksbutton.get() : nullptr;
}

// The button behind a published offer control.
engine::Button* OfferButton(std::string_view name) {
  CanvasManager* c = CanvasManager::Instance();
  if (c == nullptr) return nullptr;
  if (name == "newCubeAccept") return Accept(c->newCubePanel);
  if (name == "newCubeDecline") return Decline(c->newCubePanel);
  if (name == "smallestCubeAccept") return Accept(c->minCanOpenCubePanel);
  if (name == "newGunClose") return Accept(c->newGunPanel);
  if (name == "capacityAccept") return Accept(c->capacityOfferPanel);
  if (name == "capacityDecline") return Decline(c->capacityOfferPanel);
  if (name == "infiniteAccept") return Accept(c->infiniteCubeBoostPanel);
  if (name == "infiniteDecline") return Decline(c->infiniteCubeBoostPanel);
  if (name == "successDouble") return c->successPanelGetRewardButton.get();
  if (name == "successContinue") return c->successPanelNoThanksButton.get();
  if (name == "rateLater" && c->rateUsPanelRatePanelObj) {
    engine::Transform* t = c->rateUsPanelRatePanelObj->transform().Find("LaterButton");
    return t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
  }
  return nullptr;
}

bool Usable(const engine::Button* b) { return b != nullptr && b->gameObject().activeInHierarchy() && b->IsInteractable(); }

float HalfWidth(const engine::GameObject& obj) {
  const engine::Collider* c = obj.GetComponent<engine::Collider>();
  if (c == nullptr) c = obj.GetComponentInChildren<engine::Collider>();
  return c ? std::max(c->bounds().extents.x, 0.1f) : kDefaultHalfWidth;
}

bool Collidable(const engine::GameObject& obj) {
  if (!obj.activeInHierarchy()) return false;
  const engine::Collider* c = obj.GetComponent<engine::Collider>();
  return c == nullptr || c->enabled();
}

// The game gives the best reward without a line of its own: the runner stopped on touching
// its collider, so the runner's front has reached that collider's near face.
bool EndedOnBestReward() {
  constexpr float kContactSlack = 0.5f;
  const FinalSection* final = FinalSection::Instance();
  const RunObject* run = RunObject::Instance();
  if (final == nullptr || run == nullptr || !run->collider || !final->finalBestRewardObject) return false;
  const engine::GameObject& reward = *final->finalBestRewardObject;
  const engine::Collider* c = reward.GetComponent<engine::Collider>();
  if (c == nullptr) c = reward.GetComponentInChildren<engine::Collider>();
  return c != nullptr && run->collider->bounds().max().z + kContactSlack >= c->bounds().min().z;
}

// Where a press picks `cube` up: a point of it that no other cube hides from the camera (its
// top first, then its middle), as the game's own ray from the pointer finds it; nullopt when
// every such point is hidden.
std::optional<engine::Vector2> PickPoint(const Cube& cube, int cubeLayer) {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return std::nullopt;
  const engine::Vector3 centre = cube.transform().position();
  const float halfHeight = cube.transform().lossyScale().y * 0.5f;
  for (const float up : {0.9f, 0.f}) {
    const engine::Vector3 v = camera->WorldToViewportPoint(centre + engine::Vector3::up * (halfHeight * up));
    if (v.x < 0.f || v.x > 1.f || v.y < 0.f || v.y > 1.f) continue;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(camera->ViewportPointToRay(v), hit, engine::Physics::Infinity, cubeLayer) &&
        hit.collider && hit.collider->GetComponent<Cube>() == &cube)
      return engine::Vector2{v.x, v.y};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ControlPoints> AutoplayPolicy::LoadControls(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    if (error) *error = file.string() + " is not a JSON object";
    return std::nullopt;
  }
  ControlPoints points;
  for (const auto& [name, point] : doc.items()) {
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) {
      if (error) *error = file.string() + ": control '" + name.substr(0, 40) + "' is not a point [x, y]";
      return std::nullopt;
    }
    const engine::Vector2 p{point[0].get<float>(), point[1].get<float>()};
    if (!(p.x >= 0.f && p.x <= 1.f && p.y >= 0.f && p.y <= 1.f)) {
      if (error) *error = file.string() + ": control '" + name.substr(0, 40) + "' lies outside the viewport";
      return std::nullopt;
    }
    points.emplace(name, p);
  }
  return points;
}

AutoplayPolicy::AutoplayPolicy(ControlPoints controls)
    : controls_(std::move(controls)),
      panelSeen_(OfferControls().size(), -1),
      panelPressed_(OfferControls().size(), false) {
  pending_.reserve(32);
  targets_.reserve(64);
  field_.reserve(64);
}

std::optional<engine::Vector2> AutoplayPolicy::Point(std::string_view name) const {
  const auto it = controls_.find(name);
  if (it == controls_.end()) return std::nullopt;
  return it->second;
}

void AutoplayPolicy::Push(std::int64_t frame, Phase phase, engine::Vector2 at) {
  pending_.push_back(InputEvent::Pointer(frame, phase, at));
}

void AutoplayPolicy::Tap(std::int64_t frame, engine::Vector2 at) {
  Push(frame, Phase::Down, at);
  Push(frame + 1, Phase::Up, at);
  waitUntil_ = frame + 3;
}

void AutoplayPolicy::Carry(std::int64_t frame, engine::Vector2 from, engine::Vector2 to, int steps) {
  Push(frame, Phase::Down, from);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    Push(frame + i, Phase::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  Push(frame + steps + 1, Phase::Up, to);
  waitUntil_ = frame + steps + 2;
}

void AutoplayPolicy::Release(std::int64_t frame) {
  if (down_) Push(frame, Phase::Up, pointer_);
}

void AutoplayPolicy::Frame(std::int64_t frame, double gameSeconds, std::vector<InputEvent>& out) {
  TrackLevel(gameSeconds);
  // A gesture under way plays to its end before anything new is decided.
  if (nextPending_ == pending_.size()) {
    pending_.clear();
    nextPending_ = 0;
    if (frame >= waitUntil_) Decide(frame);
  }
  while (nextPending_ < pending_.size() && pending_[nextPending_].frame <= frame) {
    InputEvent e = pending_[nextPending_++];
    e.frame = frame;
    out.push_back(e);
    if (e.kind == InputEvent::Kind::Pointer) {
      down_ = e.phase != Phase::Up;
      pointer_ = e.position;
    }
  }
}

void AutoplayPolicy::Decide(std::int64_t frame) {
  if (AnswerPanels(frame)) return;
  GeneralControl* control = GeneralControl::Instance();
  const GameManager* game = GameManager::Instance();
  if (control == nullptr || !control->cubesRestored || game == nullptr || game->levelEnd) {
    // A won level is left through the level-end panel's buttons, pressed above.
    Release(frame);
    return;
  }
  if (section_ != static_cast<int>(control->sectionType)) {
    section_ = static_cast<int>(control->sectionType);
    sectionFrame_ = frame;
  }
  switch (control->sectionType) {
    case Section::MergeSection: Shoot(*control, frame); break;
    case Section::UpgradeSection: Upgrade(*control, frame); break;
    case Section::RunSection:
      if (!control->startRun) {
        StartRun(*control, frame);
      } else if (down_) {
        Steer(*control, frame);
      } else if (control->runObject && !control->runObject->runEnded()) {
        // The finger was lifted for a panel: put it down again to steer on.
        Push(frame, Phase::Down, kRunPress);
      }
      break;
  }
}

void AutoplayPolicy::TrackLevel(double gameSeconds) {
  GameManager* game = GameManager::Instance();
  if (game != level_.get()) {
    if (won_) {
      pendingResult_.seconds = gameSeconds - levelStart_;
      results_.push_back(pendingResult_);
      engine::Log::Info("autoplay: won level " + std::to_string(pendingResult_.levelNumber) + " (scene " +
                        std::to_string(pendingResult_.scene) + "), " +
                        engine::LogFormat::Float(static_cast<float>(pendingResult_.seconds)) +
                        " s of game time, highest cube " + std::to_string(pendingResult_.highestCubeLevel) +
                        (pendingResult_.bestReward ? ", best reward" : ""));
    }
    level_ = game;
    levelStart_ = gameSeconds;
    ResetLevel();
  }
  if (game != nullptr && !won_ && !gaveUp_ && gameSeconds - levelStart_ > kGiveUpSeconds) {
    gaveUp_ = true;
    const LevelManager* level = LevelManager::Instance();
    engine::Log::Error("autoplay: level " + std::to_string(level ? level->levelNumber : 0) + " not won after " +
                       std::to_string(static_cast<int>(kGiveUpSeconds)) + " s of game time; giving up");
  }
  if (game == nullptr || won_ || !game->levelEnd || !game->levelSuccess) return;
  won_ = true;
  pendingResult_.scene = engine::SceneManager::GetActiveSceneBuildIndex();
  pendingResult_.levelNumber = LevelManager::Instance() ? LevelManager::Instance()->levelNumber : 0;
  const GeneralControl* control = GeneralControl::Instance();
  pendingResult_.highestCubeLevel = control ? control->highestOpenedCubeLevel : 0;
  pendingResult_.bestReward = EndedOnBestReward();
}

void AutoplayPolicy::ResetLevel() {
  won_ = false;
  section_ = -1;
  sectionFrame_ = -1;
  fieldAttempts_ = 0;
  std::fill(panelSeen_.begin(), panelSeen_.end(), -1);
  std::fill(panelPressed_.begin(), panelPressed_.end(), false);
  boxes_.clear();
  gates_.clear();
  obstacles_.clear();
  men_.clear();
  // A scene change drops the pointer with everything else; the next press starts afresh.
  pending_.clear();
  nextPending_ = 0;
  if (down_) Push(0, Phase::Up, pointer_);
}

bool AutoplayPolicy::AnswerPanels(std::int64_t frame) {
  const auto controls = OfferControls();
  bool open = false;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!Usable(OfferButton(controls[i]))) {
      panelSeen_[i] = -1;
      panelPressed_[i] = false;
      continue;
    }
    // Pressed once and not closed since: the panel lingers while its answer takes effect
    // (the level-end panel until the next scene); a second press would be a second answer.
    if (panelPressed_[i]) continue;
    open = true;
    if (panelSeen_[i] < 0) panelSeen_[i] = frame;
  }
  if (!open) return false;
  // The first control of the rule whose button has settled gets the press.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (panelPressed_[i] || panelSeen_[i] < 0 || frame - panelSeen_[i] < kPanelSettleFrames) continue;
    const auto point = Point(controls[i]);
    if (!point) continue;
    if (down_) {
      Release(frame);
      waitUntil_ = frame + 2;
      return true;
    }
    Tap(frame, *point);
    panelPressed_[i] = true;
    return true;
  }
  // A panel whose button this rule does not press (or not yet): let the game go on below it
  // only when the rule presses nothing of it at all.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!panelPressed_[i] && panelSeen_[i] >= 0 && Point(controls[i])) return true;
  }
  return false;
}

void AutoplayPolicy::Shoot(GeneralControl& control, std::int64_t frame) {
  Cube* held = control.currentCubeObj.get();
  const auto shoot = Point("shoot");
  if (held == nullptr || !shoot || !control.cubeSpawnPoint || !control.cubeLimitPoint1 || !control.cubeLimitPoint2)
    return;
  // A held rainbow cube lifts the best cube of the field; take one whenever there is one.
  const auto rainbowButton = Point("rainbowButton");
  const UIManager* ui = UIManager::Instance();
  if (!held->isRainbowCube && !control.cubeListRainbow.empty() && rainbowButton && ui &&
      Usable(ui->rainbowCubeButton.get())) {
    Tap(frame, *rainbowButton);
    return;
  }
  field_.clear();
  for (const auto& ref : control.cubeListInMergeField) {
    const Cube* cube = ref.get();
    if (cube == nullptr || cube == held || cube->isRainbowCube || cube->isBombCube) continue;
    const engine::Vector3 p = cube->transform().position();
    field_.push_back({p.x, p.z, cube->level});
  }
  const float minX = control.cubeLimitPoint2->position().x;
  const float maxX = control.cubeLimitPoint1->position().x;
  const float width = std::max(held->transform().lossyScale().x, 0.5f);
  const AimChoice aim = held->isRainbowCube ? ChooseRainbowAim(field_, minX, maxX, width)
                                            : ChooseAim(held->level, field_, minX, maxX, width);
  const float dx = (aim.x - control.cubeSpawnPoint->position().x) / GeneralControl::kDragUnitsPerScreen;
  const float endX = std::clamp(shoot->x + dx, 0.f, 1.f);
  Push(frame, Phase::Down, *shoot);
  Push(frame + 1, Phase::Move, {endX, shoot->y});
  Push(frame + 2, Phase::Up, {endX, shoot->y});
  waitUntil_ = frame + 3 + kShotPauseFrames;
}

void AutoplayPolicy::Upgrade(GeneralControl& control, std::int64_t frame) {
  if (frame - sectionFrame_ < kUpgradeSettleFrames) return;
  GunManager* guns = control.gunManager.get();
  if (guns == nullptr) return;
  // The best cube drives the damage, the next the fire rate, the third the range.
  const struct {
    UpgradeField* field;
    const char* point;
  } fields[] = {{guns->damageUpgradeField.get(), "damageField"},
                {guns->fireRateUpgradeField.get(), "fireRateField"},
                {guns->fireRangeUpgradeField.get(), "fireRangeField"}};
  if (fieldAttempts_ < kFieldAttempts) {
    for (const auto& f : fields) {
      const auto to = Point(f.point);
      if (f.field == nullptr || f.field->currentCube || !to) continue;
      // The best cube that a press can reach: a press on one hidden behind another would
      // carry the one in front.
      Cube* best = nullptr;
      engine::Vector2 from;
      for (const auto& ref : control.cubeListInMergeField) {
        Cube* cube = ref.get();
        if (cube == nullptr || cube->isRainbowCube || cube->isBombCube || cube->usedUpgradeField) continue;
        if (!cube->gameObject().activeInHierarchy() || (best != nullptr && cube->level <= best->level)) continue;
        if (const auto at = PickPoint(*cube, control.cubeLayer)) {
          best = cube;
          from = *at;
        }
      }
      if (best == nullptr) break;
      ++fieldAttempts_;
      Carry(frame, from, *to, kCarrySteps);
      waitUntil_ += kAfterCarryFrames;
      return;
    }
  }
  const auto start = Point("startRunButton");
  const CanvasManager* canvas = CanvasManager::Instance();
  if (start && canvas && Usable(canvas->startRunButton.get())) {
    Tap(frame, *start);
    // The button stays up through the 0.25 s of the transition; one press is enough.
    waitUntil_ = frame + kAfterStartFrames;
  }
}

void AutoplayPolicy::StartRun(GeneralControl& control, std::int64_t frame) {
  if (frame - sectionFrame_ < kRunSettleFrames || !control.runObject) return;
  if (!control.runnerParentObj || !control.runnerParentObj->activeInHierarchy()) return;
  if (boxes_.empty() && gates_.empty() && obstacles_.empty() && men_.empty()) CollectTrack();
  // The press starts the run and stays down: the same finger steers.
  Push(frame, Phase::Down, kRunPress);
  waitUntil_ = frame + 2;
}

void AutoplayPolicy::CollectTrack() {
  const engine::Engine* e = engine::Engine::CurrentOrNull();
  if (e == nullptr) return;
  for (CubeSpawner* box : e->FindObjectsOfType<CubeSpawner>()) boxes_.emplace_back(box);
  for (Gate* gate : e->FindObjectsOfType<Gate>()) gates_.emplace_back(gate);
  for (Obstacle* obstacle : e->FindObjectsOfType<Obstacle>()) obstacles_.emplace_back(obstacle);
  for (Man* man : e->FindObjectsOfType<Man>()) men_.emplace_back(man);
}

void AutoplayPolicy::FillTargets(float runnerZ) {
  targets_.clear();
  auto add = [&](const engine::GameObject& obj, float worth) {
    const engine::Vector3 p = obj.transform().position();
    if (p.z < runnerZ - kLookBehind || p.z > runnerZ + kLookAhead || !Collidable(obj)) return;
    targets_.push_back({p.x, p.z, HalfWidth(obj), worth});
  };
  for (const auto& ref : boxes_) {
    const CubeSpawner* box = ref.get();
    if (box == nullptr || box->isFinalCubeSpawner) continue;
    add(box->gameObject(), box->isClosedCube ? TrackWorth::kBlocker : TrackWorth::kOpenBox);
  }
  for (const auto& ref : gates_) {
    const Gate* gate = ref.get();
    if (gate == nullptr) continue;
    float worth = TrackWorth::kGunGate;
    if (gate->hasWall) {
      worth = TrackWorth::kBlocker;
    } else if (Gate::IsValueGate(gate->gateType)) {
      const float fill = gate->gateLimitValue > 0.f ? std::min(1.f, gate->value / gate->gateLimitValue) : 0.f;
      worth = gate->value > 0.f ? TrackWorth::kGoodValueGate * (0.5f + 0.5f * fill) : TrackWorth::kBadValueGate;
    }
    add(gate->gameObject(), worth);
  }
  for (const auto& ref : obstacles_) {
    const Obstacle* obstacle = ref.get();
    if (obstacle != nullptr && !obstacle->isFinalObs && obstacle->value >= 1.f)
      add(obstacle->gameObject(), TrackWorth::kBlocker);
  }
  for (const auto& ref : men_) {
    const Man* man = ref.get();
    if (man != nullptr && !man->isDead) add(man->gameObject(), TrackWorth::kBlocker);
  }
}

void AutoplayPolicy::Steer(GeneralControl& control, std::int64_t frame) {
  RunObject* run = control.runObject.get();
  if (run == nullptr || run->runEnded()) {
    Release(frame);
    return;
  }
  if (!run->limitPoint1 || !run->limitPoint2) return;
  const engine::Vector3 p = run->transform().position();
  FillTargets(p.z);
  const float halfWidth = run->collider ? run->collider->bounds().extents.x : 1.f;
  const float lane = ChooseLane(p.x, p.z, halfWidth, targets_, run->limitPoint2->position().x,
                                run->limitPoint1->position().x);
  const float step = std::clamp((lane - p.x) * kSteerGain, -kMaxSteerPerFrame, kMaxSteerPerFrame);
  if (std::abs(step) < 1e-3f) return;
  const float dt = std::max(engine::Time::deltaTime(), 1e-4f);
  const float x = pointer_.x + step / (dt * control.swerveSpeed * 540.f);
  if (x < kPointerMargin || x > 1.f - kPointerMargin) {
    // Out of room on the screen: lift the finger and put it down in the middle again.
    Push(frame, Phase::Up, pointer_);
    Push(frame + 1, Phase::Down, kRunPress);
    return;
  }
  Push(frame, Phase::Move, {x, pointer_.y});
}

}  // namespace cuberun
