#pragma once
// The gun models in ascending order: each opens at a higher upgrade total, carries two
// addition packs that appear on the way to the next model and one part that they replace;
// and the cannon.
#include <vector>

#include "Engine/Core/Object.h"

class Cannon;
class Gun;

class GunTemplates {
 public:
  // Opening levels of the models: a model opens when the upgrade total reaches the cube of it.
  static constexpr float kOpeningLevels[] = {0.f, 5.f, 7.f, 9.f, 11.f, 13.f, 15.f, 17.f};

  static std::vector<engine::Ref<Gun>> Build();
  // A track cannon a scene may place: fires like the first gun, from its own barrel.
  static Cannon* BuildCannon();
};
