#include "Scripts/Flow/CanvasManager.h"

CanvasManager::~CanvasManager() {
  if (instance == this) instance = nullptr;
}

void CanvasManager::Awake() { instance = this; }

void CanvasManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}
