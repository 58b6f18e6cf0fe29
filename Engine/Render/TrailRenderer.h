#pragma once
// A trail behind a moving object: the points it passed in the last `time` seconds, kept
// after every frame's LateUpdate while emitting, for the front-end to draw as a ribbon.
// The points live in a fixed ring inside the component, so a trail never allocates: a
// pooled bullet carries its trail through thousands of flights, and when more points are
// laid than the ring holds the oldest go first.
#include <array>
#include <cstddef>

#include "Engine/Render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  bool TakesFrameHooks() const override { return true; }  // it lays its points in LateUpdate
  static constexpr int kMaxPositions = 32;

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

  // Forgets every point: the next one laid starts a new trail where the object is then.
  void Clear() { count_ = 0; }
  int positionCount() const { return count_; }
  // Oldest first; `index` in 0 .. positionCount() - 1.
  const Point& GetPoint(int index) const { return points_[Slot(index)]; }
  Vector3 GetPosition(int index) const { return GetPoint(index).position; }

  void LateUpdate() override;
  // Switched off or on, a trail starts afresh: no ribbon joins where it was to where it is.
  void OnEnable() override { Clear(); }
  void OnDisable() override { Clear(); }

 private:
  std::size_t Slot(int index) const {
    return (first_ + static_cast<std::size_t>(index)) % static_cast<std::size_t>(kMaxPositions);
  }

  std::array<Point, kMaxPositions> points_{};
  std::size_t first_ = 0;
  int count_ = 0;
};

}  // namespace engine
