/*
 * Converts points between world, viewport and screen space, builds the view and projection
 * matrices, and keeps a per-engine list of enabled cameras. Screen conversions go through viewport
 * space, and the way back to the world goes through ViewportToLocal before the transform's
 * rotation and position are applied; its scale plays no part. JoinEngineLists and LeaveEngineLists
 * maintain the list that main() searches.
 */
#include "Engine/Render/Camera.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"

namespace engine {

namespace {
// The enabled cameras of one engine, in the order they were enabled.
class CameraList final : public EngineSystem {
 public:
  // Non-owning pointers: a camera has to leave the list before it is destroyed, or main() would
  // follow a dangling pointer.
  std::vector<Camera*> cameras;
};

// Null when no engine is current; callers also handle a null list, which JoinEngineLists creates
// on the first join.
CameraList* Cameras() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<CameraList>() : nullptr;
}
}  // namespace

Camera* Camera::main() {
  const CameraList* list = Cameras();
  if (!list || list->cameras.empty()) return nullptr;
  for (Camera* c : list->cameras) {
    if (c->CompareTag("MainCamera")) return c;
  }
  return list->cameras.front();
}

void Camera::JoinEngineLists() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  CameraList* list = engine->GetSystem<CameraList>();
  if (!list) list = engine->AddSystem(std::make_unique<CameraList>());
  // A camera that joins twice keeps its first position, so the fallback choice in main() does not
  // shift.
  if (std::find(list->cameras.begin(), list->cameras.end(), this) == list->cameras.end()) {
    list->cameras.push_back(this);
  }
}

void Camera::LeaveEngineLists() {
  // Order kept: the first camera stays first when a later one goes.
  if (CameraList* list = Cameras()) std::erase(list->cameras, this);
}

float Camera::aspect() const {
  if (aspectOverride_ > 0.f) return aspectOverride_;
  const int h = Screen::height();
  // A screen without height gives a square aspect instead of a division by zero.
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.f;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform& t = transform();
  const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
  float halfH = orthographicSize;
  if (!orthographic) {
    // A point on the camera plane has no projection; keep the result finite.
    const float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    // Half the view's height at depth z: with 60 degrees and z = 10 it is about 5.77. Behind the
    // camera it turns negative, which mirrors x and y, so callers need the sign of the returned z
    // to tell such points apart.
    halfH = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * z;
  }
  const float halfW = halfH * aspect();
  // Offsets from -half to +half map to 0..1: local.x = 0 gives 0.5 and local.x = halfW gives 1.
  return {local.x / halfW * 0.5f + 0.5f, local.y / halfH * 0.5f + 0.5f, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToLocal(Vector3 viewport) const {
  const float halfH = orthographic
                          ? orthographicSize
                          : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * viewport.z;
  const float halfW = halfH * aspect();
  return {(viewport.x - 0.5f) * 2.f * halfW, (viewport.y - 0.5f) * 2.f * halfH, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * ViewportToLocal(viewport);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()),
          screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()),
          viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const Transform& t = transform();
  const Vector3 nearLocal = ViewportToLocal({viewport.x, viewport.y, nearClipPlane});
  const Vector3 origin = t.position() + t.rotation() * nearLocal;
  // Perspective rays fan out from the camera position, so the rotated offset to the near-plane
  // point is already their direction; orthographic rays all run parallel to forward and differ
  // only in origin.
  const Vector3 direction = orthographic ? t.forward() : t.rotation() * nearLocal;
  return Ray(origin, direction);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The scale is fixed at one so that a scaled object does not stretch the view. The z flip is
  // applied after this inverse, turning forward +z into -z.
  const Matrix4x4 worldToLocal = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one).inverse();
  return Matrix4x4::Scale({1.f, 1.f, -1.f}) * worldToLocal;
}

Matrix4x4 Camera::projectionMatrix() const {
  Matrix4x4 p;
  const float n = nearClipPlane, f = farClipPlane, a = aspect();
  if (orthographic) {
    p.m[0][0] = 1.f / (orthographicSize * a);
    p.m[1][1] = 1.f / orthographicSize;
    p.m[2][2] = -2.f / (f - n);
    // With the line above, this maps camera z = -n to -1 and z = -f to 1.
    p.m[3][2] = -(f + n) / (f - n);
    return p;
  }
  const float cot = 1.f / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  p.m[0][0] = cot / a;
  p.m[1][1] = cot;
  p.m[2][2] = -(f + n) / (f - n);
  // The matrix is indexed column first, so this makes clip w equal to -z, the distance in front of
  // the camera. Clearing m[3][3] below keeps a constant from being added to it.
  p.m[2][3] = -1.f;
  p.m[3][2] = -2.f * f * n / (f - n);
  p.m[3][3] = 0.f;
  return p;
}

}  // namespace engine
