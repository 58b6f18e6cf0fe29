/*
 * Keeps a ring of recent positions: each LateUpdate drops expired points from the old end, then
 * lays a new one if the object has moved far enough.
 */
#include "Engine/Render/TrailRenderer.h"

#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"

namespace engine {

TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      emitting(other.emitting),
      time(other.time),
      minVertexDistance(other.minVertexDistance),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      startColor(other.startColor),
      endColor(other.endColor) {}

void TrailRenderer::LateUpdate() {
  const float now = Time::time();
  while (count_ > 0 && now - points_[first_].time >= time) {
    first_ = (first_ + 1) % kMaxPositions;
    --count_;
  }
  if (!emitting) return;
  const Vector3 p = transform().position();
  if (count_ > 0 && (p - GetPoint(count_ - 1).position).magnitude() < minVertexDistance) return;
  // When the ring is full, Slot(count_) is the oldest point's own slot, so that point is dropped
  // first.
  if (count_ == kMaxPositions) {
    first_ = (first_ + 1) % kMaxPositions;
    --count_;
  }
  points_[Slot(count_)] = {p, now};
  ++count_;
}

}  // namespace engine
