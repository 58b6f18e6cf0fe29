#pragma once
// The sign in the final section at the farthest distance reached; keeps "highScore" saved.
#include "Engine/Core/Behaviour.h"
#include "Scripts/Utils/SceneSingleton.h"

class HighScoreSign : public engine::Behaviour, public SceneSingleton<HighScoreSign> {
 public:
  float highScorePos = 0.f;

  HighScoreSign() = default;
  HighScoreSign(const HighScoreSign&) = default;
  ~HighScoreSign() override = default;

  void SetHighScore(float newScore);
  void ResetHighScore();

  void Awake() override;
  void Start() override;
};
