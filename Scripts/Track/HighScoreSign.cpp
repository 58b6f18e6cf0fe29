/*
 * Places the sign at the larger of the saved and the new distance and writes that back to the
 * saved key.
 */
#include "Scripts/Track/HighScoreSign.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Scripts/Progress/SavedKeys.h"

namespace {
constexpr float kMoveTime = 0.5f;
}

void HighScoreSign::Awake() { Claim(); }

void HighScoreSign::Start() { SetHighScore(0.f); }

// Start passes 0, which restores the saved place without animation, or hides the children if
// nothing is saved. A score equal to the saved one also takes the animated path.
void HighScoreSign::SetHighScore(float newScore) {
  highScorePos = SavedKeys::Read(SavedKeys::highScore);
  const bool shown = newScore != 0.f || highScorePos != 0.f;
  for (engine::Transform* child : transform().children()) child->gameObject().SetActive(shown);
  engine::Transform& t = transform();
  if (newScore >= highScorePos) {
    highScorePos = newScore;
    engine::Tweens::LocalMoveZ(t, highScorePos, kMoveTime).SetEase(engine::Ease::OutBack);
  } else {
    engine::Vector3 p = t.localPosition();
    p.z = highScorePos;
    t.SetLocalPosition(p);
  }
  SavedKeys::Write(SavedKeys::highScore, highScorePos);
}

void HighScoreSign::ResetHighScore() { SavedKeys::Write(SavedKeys::highScore, 0.f); }
