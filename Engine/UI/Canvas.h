#pragma once
// The root of a user interface. A screen canvas covers the screen and scales with it from
// a reference resolution (matching width, height or a blend); its transform is kept at the
// screen's centre with the scale factor, so world space under it is screen pixels. A world
// canvas is placed by its transform (canvas units become world units through its scale).
// Canvases nested in a canvas act as plain rectangles of their root canvas.
#include <cstdint>

#include "Engine/Core/Behaviour.h"

namespace engine {

class RectTransform;

class Canvas : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  enum class RenderMode : std::uint8_t { ScreenSpace, WorldSpace };

  RenderMode renderMode = RenderMode::ScreenSpace;
  int sortingOrder = 0;  // higher draws on top and is hit first
  // Scale with the screen: the screen is fitted to referenceResolution by width
  // (matchWidthOrHeight 0), height (1) or a logarithmic blend. Off: scaleFactor is fixed.
  bool scaleWithScreenSize = true;
  Vector2 referenceResolution{1080.f, 1920.f};
  float matchWidthOrHeight = 0.f;
  float constantScaleFactor = 1.f;

  Canvas() = default;
  explicit Canvas(RenderMode mode) : renderMode(mode) {}
  Canvas(const Canvas&) = default;

  bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpace; }
  // Screen pixels per canvas unit (screen canvases).
  float scaleFactor() const;
  // Canvas units: the screen for a screen canvas, its rectangle for a world canvas.
  Vector2 size() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  RectTransform& rectTransform() const;

  // Keeps a screen canvas over the screen (after a resize too); no-op for world canvases.
  void ApplyScreenPlacement() const;

  void Awake() override;

 protected:
  // Enabled canvases are the event system's to cast against.
  void JoinEngineLists() override;
  void LeaveEngineLists() override;
};

}  // namespace engine
