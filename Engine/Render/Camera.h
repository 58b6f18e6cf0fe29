#pragma once
// The camera: its pose is its Transform (it looks along the transform's +z, y up,
// left-handed), its picture covers the whole Screen. Screen points are pixels with the
// origin bottom left and z = distance in front of the camera; viewport points are 0..1.
#include <cstdint>

#include "Engine/Core/Behaviour.h"
#include "Engine/Render/Ray.h"

namespace engine {

class Camera : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  enum class ClearFlags : std::uint8_t { Skybox, SolidColor, Depth, Nothing };

  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  bool orthographic = false;
  float orthographicSize = 5.f;  // half the view's height in world units
  Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 0.f);
  ClearFlags clearFlags = ClearFlags::Skybox;
  float depth = 0.f;  // draw order among cameras

  Camera() = default;
  Camera(const Camera&) = default;

  // The first enabled, active camera tagged "MainCamera", else the first enabled, active
  // camera (in the order they were enabled); nullptr when there is none. Costs the same
  // however many objects the scene holds: only enabled cameras are looked at.
  static Camera* main();

  // Screen width / height unless set with SetAspect (ResetAspect goes back).
  float aspect() const;
  void SetAspect(float aspect) { aspectOverride_ = aspect; }
  void ResetAspect() { aspectOverride_ = 0.f; }
  int pixelWidth() const;
  int pixelHeight() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // z of the argument is the distance in front of the camera.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the point (z ignored).
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  // World to camera space in the OpenGL convention (camera looks down -z), as the engine
  // the game targets hands it to shaders.
  Matrix4x4 worldToCameraMatrix() const;
  // OpenGL clip space (z in -1..1).
  Matrix4x4 projectionMatrix() const;

 protected:
  void JoinEngineLists() override;
  void LeaveEngineLists() override;

 private:
  // Camera-local point (x right, y up, z forward) for a viewport point at depth z.
  Vector3 ViewportToLocal(Vector3 viewport) const;

  float aspectOverride_ = 0.f;
};

}  // namespace engine
