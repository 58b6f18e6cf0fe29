#pragma once
// The pointer's way into the user interface. Once a frame, before Update, it casts the
// pointer against every active canvas (screen canvases by sortingOrder, highest first,
// then world canvases, nearest first, through the main camera; within a canvas later
// siblings lie on top) and delivers what the pointer did to the control under it:
//   press   -> OnPointerDown of the first Selectable at or above the hit (a Toggle flips,
//              an InputField takes focus, a Slider jumps to the pointer); a press
//              anywhere else ends the focused field's edit
//   hold    -> OnDrag of the pressed control
//   release -> OnPointerClick when released over the control that was pressed (a Button
//              calls onClick once)
// World code asks IsPointerOverGameObject() so that a press on the UI does not also act
// on the world. Hit targets: active objects under a canvas with an enabled raycast-target
// Graphic (Image, Text) or an enabled Selectable.
//
// One per engine: Install adds it (canvases install it when they awake; without any
// canvas there is nothing to hit, and the static functions answer as if it were there).
// Enabled canvases register themselves, so a frame's cast never scans the scene. The
// static functions work on the current engine's.
#include <cstdint>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Object.h"

namespace engine {

class Canvas;
class InputField;
class Selectable;

struct UIRaycastResult {
  GameObject* gameObject = nullptr;
  Canvas* canvas = nullptr;  // its root canvas
  float distance = 0.f;      // along the camera ray for world canvases; 0 on screen canvases
};

class EventSystem final : public EngineSystem {
 public:
  // The engine's event system, added on first call.
  static EventSystem& Install(Engine& engine);
  // The current engine's; nullptr when none was installed.
  static EventSystem* current();

  // The pointer is over a hit target now, or was when the frame's pointer was processed
  // (a click handler that hides its panel still counts as a press on the UI).
  static bool IsPointerOverGameObject();
  // Every hit target under the screen point, topmost first; `results` is cleared first.
  static void RaycastAll(Vector2 screenPosition, std::vector<UIRaycastResult>& results);
  // The control that handles pointer events for a hit object (itself or a parent).
  static Selectable* HandlerFor(GameObject& hit);
  // The focused input field's object, else nullptr.
  static GameObject* currentSelectedGameObject();

  // Input field focus (InputField calls these).
  static void SetFocus(InputField* field);
  static void ClearFocus(InputField* field);

  // The frame's pointer handling (called from BeforeUpdate; drivers may call it).
  void Process();
  void BeforeUpdate() override { Process(); }

  bool pressStartedOverUI() const { return pressOverUI_; }

  // Canvases join when enabled and leave when disabled.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

 private:
  struct CanvasHit {
    Canvas* canvas;
    Vector3 point;  // the pointer on the canvas plane, world space
    float distance;
  };
  void RaycastInto(Vector2 screenPosition, std::vector<UIRaycastResult>& results);

  std::vector<Canvas*> canvases_;  // enabled, in the order they were enabled
  std::vector<UIRaycastResult> hits_;
  std::vector<CanvasHit> canvasScratch_;
  std::vector<GameObject*> objectScratch_;
  Ref<Selectable> pressed_;
  Ref<InputField> focused_;
  std::int64_t processedFrame_ = -1;
  bool overUI_ = false;
  bool pressOverUI_ = false;
};

}  // namespace engine
