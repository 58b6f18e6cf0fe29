#include "Scripts/Flow/CanvasWorldManager.h"

CanvasWorldManager::~CanvasWorldManager() {
  if (instance == this) instance = nullptr;
}

void CanvasWorldManager::Awake() { instance = this; }

void CanvasWorldManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}
