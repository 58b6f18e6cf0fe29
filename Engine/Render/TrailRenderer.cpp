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
  while (!points_.empty() && now - points_.front().time >= time) points_.pop_front();
  if (!emitting) return;
  const Vector3 p = transform().position();
  if (points_.empty() || (p - points_.back().position).magnitude() >= minVertexDistance) {
    points_.push_back({p, now});
  }
}

}  // namespace engine
