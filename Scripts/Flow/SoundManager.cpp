#include "Scripts/Flow/SoundManager.h"

SoundManager::~SoundManager() {
  if (instance == this) instance = nullptr;
}

void SoundManager::OnEnable() { instance = this; }

void SoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}
