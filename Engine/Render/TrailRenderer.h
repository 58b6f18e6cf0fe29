#pragma once
// A trail behind a moving object: the points it passed in the last `time` seconds, kept
// after every frame's LateUpdate while emitting, for the front-end to draw as a ribbon.
#include <deque>

#include "Engine/Render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  struct Point {
    Vector3 position;
    float time = 0.f;  // scaled game time when it was laid
  };

  bool emitting = true;
  float time = 0.3f;  // seconds a point lives
  float minVertexDistance = 0.1f;
  float startWidth = 0.2f;
  float endWidth = 0.f;
  Color startColor = Color::white;
  Color endColor = Color(1.f, 1.f, 1.f, 0.f);

  TrailRenderer() = default;
  // A copy keeps the settings but none of the source's points.
  TrailRenderer(const TrailRenderer& other);

  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const { return points_.at(static_cast<std::size_t>(index)).position; }
  const std::deque<Point>& points() const { return points_; }

  void LateUpdate() override;
  void OnDisable() override { Clear(); }

 private:
  std::deque<Point> points_;
};

}  // namespace engine
