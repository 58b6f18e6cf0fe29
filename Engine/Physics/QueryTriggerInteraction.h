#pragma once
// Whether a ray cast or overlap query reports trigger colliders.
namespace engine {

enum class QueryTriggerInteraction {
  UseGlobal,  // Physics::queriesHitTriggers() decides
  Ignore,
  Collide,
};

}  // namespace engine
