#include "App/cuberun/GlRenderer.h"

#include <GL/glew.h>

#include <algorithm>

#include "App/cuberun/PrimitiveMeshes.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/SkinnedMeshRenderer.h"

namespace cuberun {
namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform float uHullScale;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition * uHullScale, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProj * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uCamera;
uniform int uOutline;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (uOutline == 1) {
    // Only the far side of the enlarged hull: it shows as a rim around the body.
    if (dot(n, uCamera - vWorld) > 0.0) discard;
    fragColor = uColor;
    return;
  }
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 lit = uColor.rgb * (vec3(0.45) + 0.6 * diffuse * uLightColor);
  fragColor = vec4(min(lit, vec3(1.0)), uColor.a);
}
)";

constexpr float kOutlineHull = 1.08f;

unsigned Compile(GLenum kind, const char* source, std::string& error) {
  const unsigned shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

std::size_t Slot(engine::PrimitiveType t) { return static_cast<std::size_t>(t); }

}  // namespace

GlRenderer::~GlRenderer() {
  for (auto& m : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
  }
  if (program_) glDeleteProgram(program_);
}

bool GlRenderer::Init() {
  const unsigned vs = Compile(GL_VERTEX_SHADER, kVertexShader, error_);
  if (!vs) return false;
  const unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error_);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error_ = std::string("shader link failed: ") + log;
    return false;
  }
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uNormal_ = glGetUniformLocation(program_, "uNormalMatrix");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uCamera_ = glGetUniformLocation(program_, "uCamera");
  uOutline_ = glGetUniformLocation(program_, "uOutline");
  uHullScale_ = glGetUniformLocation(program_, "uHullScale");

  for (int t = 0; t < static_cast<int>(meshes_.size()); ++t) {
    const MeshData data = PrimitiveMeshes::Build(static_cast<engine::PrimitiveType>(t));
    GpuMesh& m = meshes_[static_cast<std::size_t>(t)];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    m.indexCount = static_cast<int>(data.indices.size());
  }
  glBindVertexArray(0);
  return glGetError() == GL_NO_ERROR || (error_ = "OpenGL error while uploading the shapes", false);
}

void GlRenderer::Add(const engine::Mesh& mesh, const engine::Transform& transform,
                     const engine::Material* material, engine::Vector3 cameraPosition) {
  const engine::PrimitiveType type = mesh.isPrimitive() ? mesh.primitive : engine::PrimitiveType::Cube;
  DrawItem item{&meshes_[Slot(type)], transform.localToWorldMatrix(), engine::Color::white,
                engine::Color::black, false, 0.f};
  if (material) {
    item.color = material->color();
    if (material->HasProperty(engine::Material::kOutlineColor)) {
      item.outline = material->GetColor(engine::Material::kOutlineColor);
      item.hasOutline = item.outline.a > 0.f;
    }
  }
  if (item.color.a <= 0.f && !item.hasOutline) return;
  item.distance = engine::Vector3::Distance(transform.position(), cameraPosition);
  (item.color.a < 0.999f ? transparent_ : opaque_).push_back(item);
}

void GlRenderer::Collect(engine::Engine& engine, engine::Vector3 cameraPosition) {
  opaque_.clear();
  transparent_.clear();
  engine.VisitObjectsOfType<engine::MeshRenderer>([&](engine::MeshRenderer& r) {
    const auto material = r.sharedMaterial();
    Add(r.EffectiveMesh(), r.transform(), material.get(), cameraPosition);
    return true;
  });
  engine.VisitObjectsOfType<engine::SkinnedMeshRenderer>([&](engine::SkinnedMeshRenderer& r) {
    const auto material = r.sharedMaterial();
    Add(r.sharedMesh, r.transform(), material.get(), cameraPosition);
    return true;
  });
  // Far to near, so that what lies behind a see-through object shows through it.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

void GlRenderer::DrawItemNow(const DrawItem& item, bool outlinePass) {
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, &item.model.m[0][0]);
  const engine::Matrix4x4 inv = item.model.inverse();
  float normal[9];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) normal[c * 3 + r] = inv.m[c][r];
  // The transpose of the inverse keeps normals upright under non-uniform scale.
  glUniformMatrix3fv(uNormal_, 1, GL_TRUE, normal);
  const engine::Color c = outlinePass ? item.outline : item.color;
  glUniform4f(uColor_, c.r, c.g, c.b, c.a);
  glUniform1i(uOutline_, outlinePass ? 1 : 0);
  glUniform1f(uHullScale_, outlinePass ? kOutlineHull : 1.f);
  glBindVertexArray(item.mesh->vao);
  glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

int GlRenderer::Draw(engine::Engine& engine, int width, int height) {
  engine::Camera* camera = engine::Camera::main();
  const engine::Color bg = camera ? camera->backgroundColor : engine::Color(0.1f, 0.1f, 0.12f, 1.f);
  glViewport(0, 0, width, height);
  glClearColor(bg.r, bg.g, bg.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera || program_ == 0) return 0;

  const engine::Vector3 eye = camera->transform().position();
  Collect(engine, eye);

  engine::Vector3 lightDir = engine::Vector3(0.3f, -1.f, 0.5f).normalized();
  engine::Color lightColor = engine::Color::white;
  engine.VisitObjectsOfType<engine::Light>([&](engine::Light& light) {
    if (light.type != engine::Light::Type::Directional) return true;
    lightDir = light.transform().forward().normalized();
    lightColor = light.color * light.intensity;
    return false;
  });

  const engine::Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj.m[0][0]);
  glUniform3f(uLightDir_, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(uLightColor_, lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(uCamera_, eye.x, eye.y, eye.z);

  // The shapes come in both windings once the left-handed world meets GL's clip space,
  // so no face culling: the outline hull culls itself in the shader.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  for (const DrawItem& item : opaque_) {
    if (item.color.a > 0.f) DrawItemNow(item, false);
    if (item.hasOutline) DrawItemNow(item, true);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const DrawItem& item : transparent_) {
    if (item.color.a > 0.f) DrawItemNow(item, false);
    if (item.hasOutline) DrawItemNow(item, true);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  return static_cast<int>(opaque_.size() + transparent_.size());
}

}  // namespace cuberun
