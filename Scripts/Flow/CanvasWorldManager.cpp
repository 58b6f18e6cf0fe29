/*
 * Claims the scene singleton in Awake and gives it up in OnDestroy.
 */
#include "Scripts/Flow/CanvasWorldManager.h"

void CanvasWorldManager::Awake() { Claim(); }

void CanvasWorldManager::OnDestroy() { Release(); }
