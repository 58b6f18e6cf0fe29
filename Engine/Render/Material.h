#pragma once
// A material: named colour and float properties plus the main texture's name and offset.
// Renderers hold materials by shared_ptr: an asset shared by many renderers, or one
// renderer's own instance copy (see Renderer::material()).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Core/Math.h"

namespace engine {

class Material {
 public:
  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kOutlineColor = "_OtlColor";

  std::string name;
  std::string shader = "Standard";
  std::string mainTexture;  // texture name for the front-end; empty: none
  Vector2 mainTextureOffset;
  Vector2 mainTextureScale = Vector2::one;
  int renderQueue = 2000;

  explicit Material(std::string name = "Material");

  // A new material asset (every material starts with "_Color" white).
  static std::shared_ptr<Material> Create(std::string name);
  // A copy of `source` named like an engine instance ("Cube (Instance)").
  static std::shared_ptr<Material> CreateInstance(const Material& source);
  // The process-wide asset of that name, made on first use; scene builders share
  // materials through it the way an editor's asset folder would.
  static std::shared_ptr<Material> Shared(const std::string& name);

  Color color() const { return GetColor(kColor); }
  void SetColor(Color c) { SetColor(kColor, c); }
  // Unknown properties read as transparent black, like an engine shader without them.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color c);
  float GetFloat(std::string_view property) const;  // 0 when unknown
  void SetFloat(std::string_view property, float v);
  int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
  void SetInt(std::string_view property, int v) { SetFloat(property, static_cast<float>(v)); }
  bool HasProperty(std::string_view property) const;

  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace engine
