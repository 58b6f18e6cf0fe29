/*
 * Draws the game's labels and UI into an ImGui draw list, back to front. Draw stores the list,
 * placement and camera in members for the other methods, then paints text meshes first, world
 * canvases next and screen canvases last. Each canvas is walked as a tree from DrawCanvas through
 * DrawObject, which passes four corners in screen pixels to DrawImage and DrawText. Those convert
 * to ImGui points, where y grows downwards.
 */
#include "App/cuberun/UiDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/Text.h"

namespace cuberun {
namespace {

ImU32 ToImColor(engine::Color c) {
  // Clamping comes first because a channel may lie outside 0 to 1 and would spill into its
  // neighbour when packed. 0.5 rounds to 128.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

ImVec2 Lerp(ImVec2 a, ImVec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

float Length(ImVec2 a, ImVec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

constexpr int kMaxDepth = 64;  // a deeper UI tree is a cycle or a mistake; stop drawing

}  // namespace

engine::Color UiDrawer::Dimmed(engine::Color c) {
  // Alpha shrinks along with the colour, so a dimmed element also becomes more transparent.
  return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.6f};
}

void UiDrawer::Draw(engine::Engine& engine, ImDrawList& list, const ScreenPlacement& placement) {
  list_ = &list;
  scale_ = placement.pointsPerPixel;
  left_ = placement.left;
  top_ = placement.top;
  screenHeight_ = engine::Screen::height();
  camera_ = engine::Camera::main();

  canvases_.clear();
  engine.VisitObjectsOfType<engine::Canvas>([this](engine::Canvas& c) {
    // A nested canvas is reached as a child while its root is walked; listing it here too would
    // draw it twice.
    if (c.isRootCanvas()) canvases_.push_back(&c);
    return true;
  });
  // World first (behind), then screen canvases from the lowest sorting order up.
  std::stable_sort(canvases_.begin(), canvases_.end(), [](engine::Canvas* a, engine::Canvas* b) {
    // World canvases sort first whatever their sortingOrder. The sort is stable, so canvases of
    // equal order keep the order in which they were visited.
    if (a->isScreenSpace() != b->isScreenSpace()) return !a->isScreenSpace();
    return a->sortingOrder < b->sortingOrder;
  });

  if (camera_) DrawTextMeshes(engine, *camera_);
  for (engine::Canvas* canvas : canvases_) {
    // A world canvas cannot be projected without a camera, and DrawObject dereferences camera_ for
    // it.
    if (!canvas->isScreenSpace() && !camera_) continue;
    DrawCanvas(*canvas);
  }
  list_ = nullptr;
}

void UiDrawer::DrawTextMeshes(engine::Engine& engine, const engine::Camera& camera) {
  labels_.clear();
  engine.VisitObjectsOfType<engine::TextMesh>([&](engine::TextMesh& t) {
    if (!t.faceCamera || t.text.empty() || t.color.a <= 0.f) return true;
    const engine::Vector3 s = camera.WorldToScreenPoint(t.transform().position());
    // A point at or behind the near plane has no usable screen position.
    if (s.z > camera.nearClipPlane) labels_.push_back({&t, s.z});
    return true;
  });
  // Far to near: nearer labels end up on top.
  std::sort(labels_.begin(), labels_.end(), [](const Label& a, const Label& b) { return a.depth > b.depth; });
  ImFont* font = font_ ? font_ : ImGui::GetFont();
  for (const Label& label : labels_) {
    const engine::TextMesh& t = *label.text;
    const engine::Transform& tr = t.transform();
    const engine::Vector3 origin = tr.position();
    const float worldHeight = t.lineHeight() * std::abs(tr.lossyScale().y);
    // The text height is found by projecting a second point one line height above the origin along
    // the camera's up axis, so labels shrink with distance as the perspective demands.
    const engine::Vector3 top = origin + camera.transform().up() * worldHeight;
    const engine::Vector3 so = camera.WorldToScreenPoint(origin);
    const engine::Vector3 st = camera.WorldToScreenPoint(top);
    const float pixels = std::hypot(st.x - so.x, st.y - so.y) * scale_;
    // Less than two points high is too small to read.
    if (pixels < 2.f) continue;
    const ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, 0.f, t.text.c_str());
    const float ax = engine::TextAnchorX(t.anchor), ay = engine::TextAnchorY(t.anchor);
    // ay is measured upwards: at 1 the text hangs below its point, at 0 it stands on it. ax 0.5
    // centres it sideways.
    const ImVec2 pos{ToX(so.x) - ax * size.x, ToY(so.y) - (1.f - ay) * size.y};
    list_->AddText(font, pixels, pos, ToImColor(t.color), t.text.c_str());
  }
}

void UiDrawer::DrawCanvas(engine::Canvas& canvas) {
  // Remembered for the whole walk, because DrawObject has to know whether corners still need
  // projecting.
  worldCanvas_ = !canvas.isScreenSpace();
  engine::GameObject& root = canvas.gameObject();
  // Starts at the children, so an image or text on the canvas object itself is not drawn.
  for (int i = 0; i < root.transform().childCount(); ++i) {
    engine::GameObject& child = root.transform().GetChild(i)->gameObject();
    if (child.activeSelf()) DrawObject(child, false, 1);
  }
}

void UiDrawer::DrawObject(engine::GameObject& object, bool dimmed, int depth) {
  if (depth > kMaxDepth) return;
  if (auto* selectable = object.GetComponent<engine::Selectable>();
      selectable && selectable->enabled() && !selectable->interactable)
    dimmed = true;

  if (auto* rect = object.GetComponent<engine::RectTransform>()) {
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    bool visible = true;
    if (worldCanvas_) {
      for (auto& c : corners) {
        // Overwrites the world corner with its screen position. On a screen canvas the corners are
        // used as pixels just as they come.
        c = camera_->WorldToScreenPoint(c);
        // One corner at or behind the near plane hides this object's own image and text; its
        // children are still visited and tested for themselves.
        visible = visible && c.z > camera_->nearClipPlane;
      }
    }
    if (visible) {
      if (auto* image = object.GetComponent<engine::Image>(); image && image->enabled())
        DrawImage(*image, corners, dimmed);
      if (auto* text = object.GetComponent<engine::Text>(); text && text->enabled() && !text->text.empty()) {
        const float canvasHeight = rect->rect().height;
        const float screenHeight = std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
        // Corners 0 and 1 are the ends of the left edge. If 50 canvas units span 100 pixels on
        // screen, the factor is 2; a rectangle without height falls back to 1.
        const float unitsToPixels = canvasHeight > 0.f ? screenHeight / canvasHeight : 1.f;
        bool caret = false;
        // The caret shows only on the text that a focused input field, its direct parent, names as
        // its text component.
        if (engine::Transform* parent = object.transform().parent()) {
          auto* field = parent->gameObject().GetComponent<engine::InputField>();
          caret = field && field->isFocused() && field->textComponent.get() == text;
        }
        DrawText(*text, corners, unitsToPixels, dimmed, caret);
      }
    }
  }
  // Children come after their parent and so lie on top of it. They are walked even when this
  // object has no rectangle.
  for (int i = 0; i < object.transform().childCount(); ++i) {
    engine::GameObject& child = object.transform().GetChild(i)->gameObject();
    if (child.activeSelf()) DrawObject(child, dimmed, depth + 1);
  }
}

void UiDrawer::DrawImage(const engine::Image& image, const engine::Vector3 (&c)[4], bool dimmed) {
  engine::Color color = image.color;
  if (dimmed) color = Dimmed(color);
  if (color.a <= 0.f) return;
  const ImU32 col = ToImColor(color);
  // Corners in ImGui space: bottom left, top left, top right, bottom right.
  ImVec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = {ToX(c[i].x), ToY(c[i].y)};
  // Images of other types count as completely filled and take the plain quad below.
  const float fill = image.type == engine::Image::Type::Filled ? image.fillAmount() : 1.f;
  if (fill <= 0.f) return;
  if (fill >= 1.f) {
    list_->AddQuadFilled(p[0], p[1], p[2], p[3], col);
    return;
  }
  using Method = engine::Image::FillMethod;
  switch (image.fillMethod) {
    case Method::Horizontal:
      if (image.fillOrigin == 0) {  // from the left
        // Cutting along the edges keeps the shape right for a rotated or projected rectangle. With
        // fill 0.25 the cut runs a quarter of the way from the left edge to the right.
        list_->AddQuadFilled(p[0], p[1], Lerp(p[1], p[2], fill), Lerp(p[0], p[3], fill), col);
      } else {
        list_->AddQuadFilled(Lerp(p[3], p[0], fill), Lerp(p[2], p[1], fill), p[2], p[3], col);
      }
      return;
    case Method::Vertical:
      if (image.fillOrigin == 0) {  // from the bottom
        list_->AddQuadFilled(p[0], Lerp(p[0], p[1], fill), Lerp(p[3], p[2], fill), p[3], col);
      } else {
        list_->AddQuadFilled(Lerp(p[1], p[0], fill), p[1], p[2], Lerp(p[2], p[3], fill), col);
      }
      return;
    default: break;
  }
  // Radial fills as a pie in the ellipse the rectangle holds, starting at the origin side
  // (bottom, right, top, left) and turning the way the image says.
  const ImVec2 centre = Lerp(p[0], p[2], 0.5f);
  const ImVec2 u{(p[3].x - p[0].x) * 0.5f, (p[3].y - p[0].y) * 0.5f};  // centre to the right edge
  const ImVec2 v{(p[1].x - p[0].x) * 0.5f, (p[1].y - p[0].y) * 0.5f};  // centre to the top edge
  const float full = image.fillMethod == Method::Radial90    ? std::numbers::pi_v<float> * 0.5f
                     : image.fillMethod == Method::Radial180 ? std::numbers::pi_v<float>
                                                             : 2.f * std::numbers::pi_v<float>;
  // Origin 0 starts at -90 degrees (bottom), 1 at 0 (right), 2 at 90 (top) and 3 at 180 (left).
  const float start = -std::numbers::pi_v<float> * 0.5f + static_cast<float>(image.fillOrigin) * std::numbers::pi_v<float> * 0.5f;
  // Angles grow anticlockwise on screen because v points to the top edge, hence the minus for
  // clockwise. A half-filled Radial360 sweeps 180 degrees.
  const float sweep = full * fill * (image.fillClockwise ? -1.f : 1.f);
  // fill lies strictly between 0 and 1 here; a quarter gives 12 triangles, and very small fills
  // still get two.
  const int steps = std::max(2, static_cast<int>(48.f * fill));
  auto at = [&](float a) {
    // u and v may be slanted, so the pie follows a rotated rectangle. Angle 0 gives the middle of
    // the right edge.
    return ImVec2{centre.x + u.x * std::cos(a) + v.x * std::sin(a), centre.y + u.y * std::cos(a) + v.y * std::sin(a)};
  };
  ImVec2 prev = at(start);
  for (int i = 1; i <= steps; ++i) {
    const ImVec2 next = at(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
    list_->AddTriangleFilled(centre, prev, next, col);
    prev = next;
  }
}

void UiDrawer::DrawText(const engine::Text& text, const engine::Vector3 (&c)[4], float unitsToPixels,
                        bool dimmed, bool caret) {
  engine::Color color = text.color;
  if (dimmed) color = Dimmed(color);
  if (color.a <= 0.f) return;
  ImFont* font = font_ ? font_ : ImGui::GetFont();
  const ImVec2 bl{ToX(c[0].x), ToY(c[0].y)};
  const ImVec2 tl{ToX(c[1].x), ToY(c[1].y)};
  const ImVec2 tr{ToX(c[2].x), ToY(c[2].y)};
  const float boxWidth = Length(tl, tr);
  const float boxHeight = Length(bl, tl);
  // From canvas units to screen pixels, then to ImGui points.
  float pixels = text.fontSize * unitsToPixels * scale_;
  if (pixels < 1.f || boxWidth <= 0.f) return;
  // The caret is part of the measured string, so it counts for wrapping, shrinking and alignment.
  const std::string shown = caret ? text.text + "|" : text.text;
  // A wrap width of 0 tells ImGui not to wrap.
  const float wrap = text.wordWrap ? boxWidth : 0.f;
  ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, wrap, shown.c_str());
  if (text.autoSize) {
    // Shrinks by 15% a step, for example 40, 34, 28.9, until the text fits. It gives up after 12
    // steps or once the size is 4 or less, so very long text can still overflow.
    for (int i = 0; i < 12 && (size.x > boxWidth || size.y > boxHeight) && pixels > 4.f; ++i) {
      pixels *= 0.85f;
      size = font->CalcTextSizeA(pixels, FLT_MAX, wrap, shown.c_str());
    }
  }
  // Axis-aligned placement inside the box (rotated labels are rare in this game).
  const float left = std::min({bl.x, tl.x, tr.x});
  const float top = std::min({bl.y, tl.y, tr.y});
  const float ax = engine::TextAnchorX(text.alignment), ay = engine::TextAnchorY(text.alignment);
  // The free space is shared out by the anchor: a 60 wide text in a box of 100 with ax 0.5 starts
  // 20 from the left. If the text is larger than the box the space is negative, and centred text
  // sticks out equally on both sides.
  const ImVec2 pos{left + (boxWidth - size.x) * ax, top + (boxHeight - size.y) * (1.f - ay)};
  list_->AddText(font, pixels, pos, ToImColor(color), shown.c_str(), nullptr, wrap);
}

}  // namespace cuberun
