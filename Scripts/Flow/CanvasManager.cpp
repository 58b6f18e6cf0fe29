/*
 * Holds the singleton claim from Awake until OnDestroy.
 */
#include "Scripts/Flow/CanvasManager.h"

void CanvasManager::Awake() { Claim(); }

void CanvasManager::OnDestroy() { Release(); }
