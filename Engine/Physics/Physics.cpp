/*
 * Forwards static calls to the PhysicsWorld of the current engine, which is created on first
 * access if the engine has none. The world is looked up again on every call, and no state is kept
 * here. With no current engine, setters do nothing, queries report no hits and getters return
 * fixed defaults.
 */
#include "Engine/Physics/Physics.h"

#include "Engine/Physics/PhysicsWorld.h"

namespace engine {

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : Vector3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(Vector3 g) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->queriesHitTriggers() : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetQueriesHitTriggers(hit);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

// Both colliders must be enabled on active objects, or the world logs a warning and changes
// nothing. Disabling either one later drops the pair, so it must be ignored again after
// re-enabling.
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreCollision(a, b);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  // The world writes the hit only on success, so this reset keeps a miss from leaving an earlier
  // result behind.
  hit = RaycastHit{};
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    w->RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
  }
  return hits;
}

int Physics::OverlapSphereNonAlloc(Vector3 centre, float radius, std::span<Collider*> results,
                                   int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // Once the span is full, further colliders are dropped in tree order, not by distance.
  return w ? w->OverlapSphere(centre, radius, results, layerMask, triggers) : 0;
}

int Physics::OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius,
                                    std::span<Collider*> results, int layerMask,
                                    QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The points are the centres of the end caps: points 2 apart with radius 0.5 span 3 in total.
  // Nearly coincident points are tested as a sphere at point0.
  return w ? w->OverlapCapsule(point0, point1, radius, results, layerMask, triggers) : 0;
}

void Physics::SyncTransforms() {
  // Queries sync transforms by themselves once per frame, or when colliders or bodies are waiting
  // to be resolved. Call this to make a later move in the same frame visible to them.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace engine
