/*
 * Holds the cube lying on an upgrade field and has GunManager recompute the gun after each change.
 */
#include "Scripts/Upgrade/UpgradeField.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Upgrade/GunManager.h"

void UpgradeField::PutCubeinField(Cube* cube) {
  // Must be set before UpdateGunProperty, which reads the level back through GetCurrentCubeLevel.
  // A null cube empties the field.
  currentCube = cube;
  if (cube && cubePoint) cube->transform().SetPosition(cubePoint->position());
  if (GunManager* guns = GunManager::Instance()) guns->UpdateGunProperty();
  engine::Log::Info("PutCurrentCube");
}

void UpgradeField::RemoveCubeFromField() {
  currentCube = nullptr;
  if (GunManager* guns = GunManager::Instance()) guns->UpdateGunProperty();
  engine::Log::Info("RemoveCurrentCube");
}

int UpgradeField::GetCurrentCubeLevel() const { return currentCube ? currentCube->level : 0; }
