/*
 * Claims the scene singleton on each enable and releases it only on destroy.
 */
#include "Scripts/Flow/SoundManager.h"

void SoundManager::OnEnable() { Claim(); }

void SoundManager::OnDestroy() { Release(); }
