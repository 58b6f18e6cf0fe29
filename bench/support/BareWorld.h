#pragma once
// Pieces the bare Bullet baselines share, so each baseline differs from the engine only where
// the comparison needs it.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace bench {

// Takes every object out of the world before the objects (owned by the caller) go.
inline void RemoveAll(btDiscreteDynamicsWorld& world, const std::vector<std::unique_ptr<btCollisionObject>>& objects) {
  for (const auto& o : objects) {
    if (auto* rb = btRigidBody::upcast(o.get())) {
      world.removeRigidBody(rb);
    } else {
      world.removeCollisionObject(o.get());
    }
  }
}

}  // namespace bench
