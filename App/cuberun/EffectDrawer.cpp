/*
 * Draws each playing particle system as fading dots computed afresh every frame from the system's
 * clock. Draw first stores the camera, the placement and the pixel scale in members, then visits
 * the systems; DrawParticles works out each dot's age, position and colour and relies on Project
 * and Pixels, which read those members. Nothing about a single particle is kept between frames, so
 * the index alone decides its birth time and direction.
 */
#include "App/cuberun/EffectDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/ParticleSystem.h"

namespace cuberun {
namespace {

ImU32 ToImColor(engine::Color c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// A fixed direction on the unit sphere for particle i (golden-angle spiral).
engine::Vector3 Direction(int i, int count) {
  // The half step centres each dot in its own band of height, clear of the poles: with count 4, y
  // is 0.75, 0.25, -0.25 and -0.75.
  const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
  const float y = 1.f - 2.f * t;
  const float r = std::sqrt(std::max(0.f, 1.f - y * y));
  const float a = static_cast<float>(i) * std::numbers::pi_v<float> * (3.f - std::sqrt(5.f));
  return {r * std::cos(a), y, r * std::sin(a)};
}

}  // namespace

bool EffectDrawer::Project(engine::Vector3 world, float& x, float& y, float& depth) const {
  const engine::Vector3 s = camera_->WorldToScreenPoint(world);
  // A point on or before the near plane is refused, and x, y and depth are then left unset, so
  // callers must test the result first.
  if (s.z <= camera_->nearClipPlane) return false;
  x = left_ + s.x * scale_;
  // Screen points count up from the bottom while ImGui counts down from the top: with a height of
  // 1000, s.y = 900 lands 100 pixels below the top, before scaling.
  y = top_ + (static_cast<float>(screenHeight_) - s.y) * scale_;
  depth = s.z;
  return true;
}

float EffectDrawer::Pixels(float worldSize, float depth) const {
  // In perspective the size shrinks with depth; the lower bound keeps the division finite.
  return worldSize * pixelsPerUnit_ * scale_ / (orthographic_ ? 1.f : std::max(depth, 1e-3f));
}

void EffectDrawer::Draw(engine::Engine& engine, const engine::Camera& camera, ImDrawList& list,
                        const ScreenPlacement& placement) {
  camera_ = &camera;
  list_ = &list;
  scale_ = placement.pointsPerPixel;
  left_ = placement.left;
  top_ = placement.top;
  screenHeight_ = engine::Screen::height();
  orthographic_ = camera.orthographic;
  // Orthographic size is half the view height, so 1000 pixels at size 5 give 100 per unit. In
  // perspective, a 90 degree field of view gives 1000 / (2 * tan 45) = 500 at depth 1, hence 50 at
  // depth 10.
  pixelsPerUnit_ = camera.orthographic
                       ? static_cast<float>(screenHeight_) / (2.f * camera.orthographicSize)
                       : static_cast<float>(screenHeight_) /
                             (2.f * std::tan(camera.fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.f));
  engine.VisitObjectsOfType<engine::ParticleSystem>([this](engine::ParticleSystem& p) {
    if (p.isPlaying()) DrawParticles(p);
    return true;
  });
  // The list is borrowed for this call only.
  list_ = nullptr;
}

void EffectDrawer::DrawParticles(const engine::ParticleSystem& system) {
  const float t = system.time();
  // The minimum keeps fmod and age / life below from dividing by zero.
  const float life = std::max(system.startLifetime, 0.01f);
  const engine::Vector3 origin = system.transform().position();
  // Particles born so far by the burst and the emission rate, the living ones drawn.
  const int emitted = system.burstCount +
                      static_cast<int>(std::min(t, system.loop ? t : system.duration) * system.emissionRate);
  const int count = std::min({emitted, system.maxParticles, kMaxDots});
  for (int i = 0; i < count; ++i) {
    // Burst particles start at 0; the others one emission interval apart, wrapped for
    // looping systems so that the dots keep coming.
    float born = i < system.burstCount || system.emissionRate <= 0.f
                     ? 0.f
                     : static_cast<float>(i - system.burstCount) / system.emissionRate;
    // Moves the birth to the latest whole cycle, so the age falls within one lifetime: with life
    // 1, t 2.5 and born 0.3, fmod(6.2, 1) is 0.2 and born becomes 2.3.
    if (system.loop) born = t - std::fmod(t - born + life * 4.f, life);
    const float age = t - born;
    if (age < 0.f || age > life) continue;
    const engine::Vector3 dir = Direction(i, std::max(count, 1));
    engine::Vector3 p = origin + dir * (system.startSpeed * age);
    // Distance fallen is half of 9.81 times age squared: 19.62 units after 2 s at modifier 1.
    p.y -= 4.905f * system.gravityModifier * age * age;
    float x, y, depth;
    if (!Project(p, x, y, depth)) continue;
    const float radius = std::clamp(Pixels(system.startSize * 0.5f, depth), 1.f, 40.f);
    engine::Color c = system.startColor;
    // Fades linearly, from the full start alpha at birth to zero at the end of the lifetime.
    c.a *= 1.f - age / life;
    list_->AddCircleFilled(ImVec2(x, y), radius, ToImColor(c), 8);
  }
}

}  // namespace cuberun
