/*
 * Draws one frame of the engine's scene with OpenGL into a rectangle of the drawable. Init needs a
 * current GL context; it builds three shader programs, the shape buffers and a glyph atlas, and
 * must return true before Draw is used. Each Draw sorts the mesh renderers into opaque and
 * see-through lists, then draws opaque shapes, labels, see-through shapes and trails, in that
 * order, because the later passes test depth without writing it. Labels and trails are turned into
 * world-space triangles on the CPU every frame and sent through stream buffers that only grow. The
 * context must still be current when the renderer is destroyed.
 */
#include "App/cuberun/GlRenderer.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "App/cuberun/PrimitiveMeshes.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/SkinnedMeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/Render/TrailRenderer.h"

namespace cuberun {
namespace {

// The hull scale acts in the object's own space, before the model matrix, so an outline grows with
// the object. The normal leaves here unnormalised; the fragment shader restores its length.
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

// uLightDir is the direction the light travels, hence the minus sign. A face turned away keeps
// 0.45 of its colour; one facing a white light of intensity 1 gets 0.45 + 0.6 = 1.05, which the
// min() holds to 1.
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

// World labels: glyph quads in the world, alpha from the glyph atlas. A label turned away
// from the camera is not drawn (its box hides it, and seen from behind it would read
// mirrored).
constexpr const char* kTextVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aFacing;
uniform mat4 uViewProj;
uniform vec3 uCamera;
out vec2 vUv;
out vec4 vColor;
out float vFront;
void main() {
  vUv = aUv;
  vColor = aColor;
  vFront = dot(aFacing, normalize(uCamera - aPosition));
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The atlas has a single channel, so coverage is read from red. vFront is about the cosine between
// the label's facing and the way to the eye: at 0.15, halfway from 0.05 to 0.25, the label has
// half its alpha.
constexpr const char* kTextFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vFront;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  if (vFront <= 0.0) discard;
  // Seen almost edge on, a label is a few stray streaks: it fades out instead.
  float a = texture(uAtlas, vUv).r * vColor.a * smoothstep(0.05, 0.25, vFront);
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// Trails: coloured ribbons, no lighting.
constexpr const char* kTrailVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kTrailFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
  if (vColor.a <= 0.003) discard;
  fragColor = vColor;
}
)";

// Scale of the outline hull about the object's origin: a point 0.5 away moves to 0.54, so the rim
// is 0.04 wide there in local units.
constexpr float kOutlineHull = 1.08f;
// Glyphs are rasterised this large and shrunk with mipmaps; the padding keeps the smaller
// mip levels of neighbouring glyphs apart.
constexpr float kGlyphPixels = 64.f;
// In atlas pixels at full size. Each mip level halves the gap: 6, 3, 1.5, then 0.75 at level 3.
constexpr int kGlyphPadding = 6;
// Level 3 is an eighth of the size, so a 64 pixel glyph is still 8 pixels high. Raising this needs
// more padding, or neighbouring glyphs bleed into each other.
constexpr int kAtlasMipLevels = 3;

// False with the driver's log in `error` when a compile or link did not succeed.
template <class GetStatus, class GetLog>
bool Succeeded(unsigned id, GLenum status, GetStatus getStatus, GetLog getLog, const char* what, std::string& error) {
  // Starts at 0 so that a query which writes nothing counts as a failure.
  GLint ok = 0;
  getStatus(id, status, &ok);
  if (ok) return true;
  // Zeroed, so the text is terminated even when the driver writes no log; a longer log is cut to
  // fit.
  char log[1024] = {};
  getLog(id, static_cast<GLsizei>(sizeof log), nullptr, log);
  error = std::string(what) + " failed: " + log;
  return false;
}

// Returns the shader's name, or 0 with `error` set. GL never hands out 0 as a name, so 0 can stand
// for failure here and in BuildProgram.
unsigned Compile(GLenum kind, const char* source, std::string& error) {
  const unsigned shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  if (Succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader compile", error)) return shader;
  glDeleteShader(shader);
  return 0;
}

unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  const unsigned vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    // The vertex shader is already made at this point and has no other owner, so it would leak.
    glDeleteShader(vs);
    return 0;
  }
  const unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it: GL frees it together with the program. Doing it
  // before the link check covers both outcomes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (Succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "shader link", error)) return program;
  glDeleteProgram(program);
  return 0;
}

// Writes into the vertex array and array buffer bound at the moment, so the caller binds both
// first. `offset` is a byte offset into that buffer, passed as a pointer because the GL call asks
// for one.
void VertexAttribute(unsigned index, int size, std::size_t stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(offset));
}

// The enum's value is the index into meshes_, the same numbering Init uses when it fills the
// table.
std::size_t Slot(engine::PrimitiveType t) { return static_cast<std::size_t>(t); }

}  // namespace

GlRenderer::GlRenderer() = default;

// Init can stop halfway, so each name is tested before it is released.
GlRenderer::~GlRenderer() {
  for (auto& m : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
  }
  if (program_) glDeleteProgram(program_);
  if (textProgram_) glDeleteProgram(textProgram_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  textBuffer_.Destroy();
  if (trailProgram_) glDeleteProgram(trailProgram_);
  trailBuffer_.Destroy();
}

// Leaves the new array and buffer bound, so that the VertexAttribute calls that follow describe
// this buffer.
void GlRenderer::StreamBuffer::Create() {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
}

void GlRenderer::StreamBuffer::Destroy() {
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  // With the names back at 0, a second Destroy does nothing.
  vao = vbo = 0;
}

// Replaces the contents from the start and leaves the vertex array bound, ready for glDrawArrays.
// Bytes past `size` are left over from earlier frames, so the draw count must come from the same
// data.
void GlRenderer::StreamBuffer::Fill(const void* data, std::size_t size) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // `bytes` is the capacity. From 1000, a need of 1200 gives 2000 and a need of 5000 gives 5000,
  // so a slowly growing scene does not reallocate every frame. The buffer keeps its name, so the
  // attributes recorded in the vertex array stay valid.
  if (size > bytes) {
    bytes = std::max(size, bytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(size), data);
}

// Stops at the first step that fails, with the reason in error_. What was made until then is
// released by the destructor.
bool GlRenderer::Init(const std::string& fontFile) {
  program_ = BuildProgram(kVertexShader, kFragmentShader, error_);
  if (!program_) return false;
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uNormal_ = glGetUniformLocation(program_, "uNormalMatrix");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uCamera_ = glGetUniformLocation(program_, "uCamera");
  uOutline_ = glGetUniformLocation(program_, "uOutline");
  uHullScale_ = glGetUniformLocation(program_, "uHullScale");

  // Relies on the PrimitiveType values running from 0 to meshes_.size() - 1 without gaps.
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
    // The vertex array remembers this binding, so drawing a shape later needs only its vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    VertexAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    VertexAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    m.indexCount = static_cast<int>(data.indices.size());
  }
  // Unbound so that later buffer calls cannot change the last shape's vertex array.
  glBindVertexArray(0);
  // GL keeps an error until it is fetched, so one check covers all uploads of the loop.
  if (glGetError() != GL_NO_ERROR) {
    error_ = "OpenGL error while uploading the shapes";
    return false;
  }
  return InitText(fontFile) && InitTrails();
}

bool GlRenderer::InitTrails() {
  trailProgram_ = BuildProgram(kTrailVertexShader, kTrailFragmentShader, error_);
  if (!trailProgram_) return false;
  uTrailViewProj_ = glGetUniformLocation(trailProgram_, "uViewProj");
  trailBuffer_.Create();
  // Locations 0 and 1 and their sizes must match the inputs of kTrailVertexShader, and the offsets
  // must follow TrailVertex.
  VertexAttribute(0, 3, sizeof(TrailVertex), offsetof(TrailVertex, position));
  VertexAttribute(1, 4, sizeof(TrailVertex), offsetof(TrailVertex, color));
  glBindVertexArray(0);
  if (glGetError() != GL_NO_ERROR) {
    error_ = "OpenGL error while setting up the trails";
    return false;
  }
  return true;
}

// Appends six vertices for each visible segment and returns the number of segments. Point 0 is the
// old, faded end; the newest point or the object itself is the last.
int GlRenderer::AppendTrail(const engine::TrailRenderer& trail, engine::Vector3 eye, std::vector<TrailVertex>& out) {
  const int count = trail.positionCount();
  if (count == 0) return 0;
  // The laid points, then the object itself: the ribbon reaches the head between two
  // points, as the trail of a moving object should.
  const engine::Vector3 head = trail.transform().position();
  // Compares squared lengths: within 0.0001 units the last laid point counts as the head, which
  // avoids a segment of almost no length. A single laid point gives a ribbon only once the object
  // has moved off it.
  const bool headLaid = (head - trail.GetPosition(count - 1)).sqrMagnitude() < 1e-8f;
  const int total = headLaid ? count : count + 1;
  if (total < 2) return 0;
  const auto at = [&](int i) { return i < count ? trail.GetPosition(i) : head; };
  // At least 1, since total is 2 or more here, so the divisions below cannot be by zero.
  const float last = static_cast<float>(total - 1);
  const auto vertex = [&](engine::Vector3 p, engine::Color c) {
    out.push_back({{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}});
  };
  int segments = 0;
  for (int i = 0; i + 1 < total; ++i) {
    const engine::Vector3 a = at(i), b = at(i + 1);
    const engine::Vector3 along = b - a;
    // At right angles both to the segment and to the line from its middle to the eye, so the flat
    // ribbon turns its breadth to the camera.
    const engine::Vector3 side = engine::Vector3::Cross(along, eye - (a + b) * 0.5f);
    const float sideLength = side.magnitude();
    // A segment seen end on, or of no length, has no breadth to show.
    if (sideLength < 1e-6f) continue;
    const engine::Vector3 unit = side / sideLength;
    // The ribbon narrows and fades toward its old end.
    const float ka = static_cast<float>(i) / last, kb = static_cast<float>(i + 1) / last;
    // Half the width to each side of the centre line. With startWidth 0.4, endWidth 0 and three
    // points, `last` is 2: the first segment goes from 0 to 0.1 on each side, the second from 0.1
    // to 0.2.
    const engine::Vector3 sa = unit * ((trail.endWidth + (trail.startWidth - trail.endWidth) * ka) * 0.5f);
    const engine::Vector3 sb = unit * ((trail.endWidth + (trail.startWidth - trail.endWidth) * kb) * 0.5f);
    const engine::Color ca = engine::Color::Lerp(trail.endColor, trail.startColor, ka);
    const engine::Color cb = engine::Color::Lerp(trail.endColor, trail.startColor, kb);
    // Two triangles that share the diagonal from a - sa to b + sb.
    vertex(a - sa, ca);
    vertex(a + sa, ca);
    vertex(b + sb, cb);
    vertex(a - sa, ca);
    vertex(b + sb, cb);
    vertex(b - sb, cb);
    ++segments;
  }
  return segments;
}

// Gathers all trails into one draw call. Their segments are not sorted by distance; they blend in
// the order visited.
void GlRenderer::DrawTrails(engine::Engine& engine, const engine::Matrix4x4& viewProj, engine::Vector3 eye) {
  trailVertices_.clear();
  engine.VisitObjectsOfType<engine::TrailRenderer>([&](engine::TrailRenderer& t) {
    AppendTrail(t, eye, trailVertices_);
    return true;
  });
  // Leaves before any GL state is touched, and never asks Fill to upload nothing.
  if (trailVertices_.empty() || !trailProgram_) return;
  glUseProgram(trailProgram_);
  glUniformMatrix4fv(uTrailViewProj_, 1, GL_FALSE, &viewProj.m[0][0]);
  trailBuffer_.Fill(trailVertices_.data(), trailVertices_.size() * sizeof(TrailVertex));
  // Tested against the world, written to no depth: ribbons overlap each other freely.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVertices_.size()));
  // Draw and the next frame's depth clear count on depth writes being on again.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

bool GlRenderer::InitText(const std::string& fontFile) {
  textProgram_ = BuildProgram(kTextVertexShader, kTextFragmentShader, error_);
  if (!textProgram_) return false;
  uTextViewProj_ = glGetUniformLocation(textProgram_, "uViewProj");
  uTextCamera_ = glGetUniformLocation(textProgram_, "uCamera");
  uTextAtlas_ = glGetUniformLocation(textProgram_, "uAtlas");

  // An atlas of our own, apart from the one of the ImGui context (there may be none).
  atlas_ = std::make_unique<ImFontAtlas>();
  atlas_->TexGlyphPadding = kGlyphPadding;
  // The error_code overload makes a path that cannot be examined yield false instead of an
  // exception.
  if (std::error_code ec; !fontFile.empty() && std::filesystem::exists(fontFile, ec))
    font_ = atlas_->AddFontFromFileTTF(fontFile.c_str(), kGlyphPixels);
  // Also reached when the file exists but does not load. The built-in font has another pixel size,
  // but AppendLabel divides by FontSize, so labels keep their height.
  if (!font_) font_ = atlas_->AddFontDefault();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Rasterises the atlas on demand. The atlas owns `pixels` and ClearTexData frees them, so the
  // upload has to come before that call.
  atlas_->GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels || !font_) {
    error_ = "cannot rasterise the label font";
    return false;
  }
  glGenTextures(1, &atlasTexture_);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  // Rows are one byte per pixel and tightly packed. With GL's default alignment of 4, a width that
  // is no multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  // Set before the mipmaps are generated, so that levels 0 to 3 make up the whole chain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasMipLevels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  atlas_->ClearTexData();  // the glyph table stays

  textBuffer_.Create();
  VertexAttribute(0, 3, sizeof(TextVertex), offsetof(TextVertex, position));
  VertexAttribute(1, 2, sizeof(TextVertex), offsetof(TextVertex, uv));
  VertexAttribute(2, 4, sizeof(TextVertex), offsetof(TextVertex, color));
  VertexAttribute(3, 3, sizeof(TextVertex), offsetof(TextVertex, facing));
  glBindVertexArray(0);
  if (glGetError() != GL_NO_ERROR) {
    error_ = "OpenGL error while uploading the label font";
    return false;
  }
  return true;
}

// Works in font pixels in two passes: the first measures the lines to place the block about its
// anchor, the second lays out the glyphs and moves them into the world. Returns the number of
// quads, 0 when the label shows nothing.
int GlRenderer::AppendLabel(const engine::TextMesh& label, std::vector<TextVertex>& out) const {
  if (!font_ || label.text.empty() || label.color.a <= 0.f) return 0;
  const std::string_view text = label.text;
  // Font pixels to the label's local units: one line is lineHeight() high.
  const float unit = label.lineHeight() / font_->FontSize;
  // Written as a negation so that a NaN is turned away along with zero and negative sizes.
  if (!(unit > 0.f)) return 0;

  auto lineWidth = [&](std::string_view line) {
    float w = 0.f;
    // Each byte is taken as one character code from 0 to 255; the cast through unsigned char keeps
    // codes above 127 from turning negative.
    for (const char ch : line) {
      if (const ImFontGlyph* g = font_->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(ch))))
        w += g->AdvanceX;
    }
    return w;
  };
  int lines = 1;
  float blockWidth = 0.f;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // On the last line `end` is npos and the count is huge; substr cuts it at the end of the text.
    // A trailing newline adds an empty line, which still counts toward the height.
    blockWidth = std::max(blockWidth, lineWidth(text.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    ++lines;
    start = end + 1;
  }
  const float blockHeight = static_cast<float>(lines) * font_->FontSize;
  // Local x right, y up; the anchor is the point of the block at the object's origin.
  const float left = -engine::TextAnchorX(label.anchor) * blockWidth;
  // The block reaches from `top` down to top - blockHeight. With two lines of 64 pixels and a
  // vertical anchor of 0.5 that is 64 to -64; an anchor of 1 puts the top edge on the origin, 0
  // the bottom edge.
  const float top = (1.f - engine::TextAnchorY(label.anchor)) * blockHeight;
  const float alignX = engine::TextAnchorX(label.alignment);

  const engine::Matrix4x4 model = label.transform().localToWorldMatrix();
  // A label is read from its local -z side; the shader compares this direction with the way to the
  // eye.
  const engine::Vector3 facing = model.MultiplyVector({0.f, 0.f, -1.f}).normalized();
  const engine::Color c = label.color;
  int quads = 0;
  float lineTop = top;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    // Shifts a line by its share of the spare width: 40 wide in a block of 100 with alignX 0.5
    // starts 30 from the left edge.
    float pen = left + (blockWidth - lineWidth(line)) * alignX;
    for (const char ch : line) {
      const ImFontGlyph* g = font_->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(ch)));
      if (!g) continue;
      if (g->Visible) {
        // ImGui's glyph box runs from the line's top, y down.
        const float x0 = pen + g->X0, x1 = pen + g->X1;
        const float y0 = lineTop - g->Y0, y1 = lineTop - g->Y1;
        const float corners[4][4] = {{x0, y1, g->U0, g->V1}, {x1, y1, g->U1, g->V1},
                                     {x1, y0, g->U1, g->V0}, {x0, y0, g->U0, g->V0}};
        TextVertex v[4];
        for (int i = 0; i < 4; ++i) {
          const engine::Vector3 p = model.MultiplyPoint3x4({corners[i][0] * unit, corners[i][1] * unit, 0.f});
          v[i] = {{p.x, p.y, p.z}, {corners[i][2], corners[i][3]}, {c.r, c.g, c.b, c.a},
                  {facing.x, facing.y, facing.z}};
        }
        // The corners run bottom left, bottom right, top right, top left; both triangles use the
        // diagonal from 0 to 2.
        out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        ++quads;
      }
      // Outside the Visible test, so that a space moves the pen although it adds no quad.
      pen += g->AdvanceX;
    }
    if (end == std::string_view::npos) break;
    lineTop -= font_->FontSize;
    start = end + 1;
  }
  return quads;
}

void GlRenderer::DrawLabels(engine::Engine& engine, const engine::Matrix4x4& viewProj, engine::Vector3 eye) {
  textVertices_.clear();
  labelCount_ = 0;
  engine.VisitObjectsOfType<engine::TextMesh>([&](engine::TextMesh& t) {
    // Labels with faceCamera set are neither drawn nor counted here, nor are those without a
    // visible glyph.
    if (!t.faceCamera && AppendLabel(t, textVertices_) > 0) ++labelCount_;
    return true;
  });
  if (textVertices_.empty() || !textProgram_) return;

  glUseProgram(textProgram_);
  glUniformMatrix4fv(uTextViewProj_, 1, GL_FALSE, &viewProj.m[0][0]);
  glUniform3f(uTextCamera_, eye.x, eye.y, eye.z);
  // The sampler takes the number of a texture unit, not a texture name; 0 matches the GL_TEXTURE0
  // made active next.
  glUniform1i(uTextAtlas_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  textBuffer_.Fill(textVertices_.data(), textVertices_.size() * sizeof(TextVertex));

  // Tested against the boxes but written to no depth; pulled a little towards the camera
  // so that a label lying exactly on its face wins against it.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.f, -4.f);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices_.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::Add(const engine::Mesh& mesh, const engine::Transform& transform,
                     const engine::Material* material, engine::Vector3 cameraPosition) {
  // A mesh that is no primitive is drawn as a cube.
  const engine::PrimitiveType type = mesh.isPrimitive() ? mesh.primitive : engine::PrimitiveType::Cube;
  DrawItem item{&meshes_[Slot(type)], transform.localToWorldMatrix(), engine::Color::white,
                engine::Color::black, false, 0.f};
  if (material) {
    item.color = material->color();
    if (material->HasProperty(engine::Material::kOutlineColor)) {
      item.outline = material->GetColor(engine::Material::kOutlineColor);
      // An outline colour with zero alpha counts as no outline and saves the second draw.
      item.hasOutline = item.outline.a > 0.f;
    }
  }
  // A body with zero alpha stays if it has an outline; it then lands in the see-through list,
  // where only its hull is drawn.
  if (item.color.a <= 0.f && !item.hasOutline) return;
  // Measured to the object's origin, which is what the see-through shapes are sorted by. Below, an
  // alpha of 0.999 or more counts as opaque.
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
  // Skinned meshes go through the same path as rigid shapes, placed by their transform alone.
  engine.VisitObjectsOfType<engine::SkinnedMeshRenderer>([&](engine::SkinnedMeshRenderer& r) {
    const auto material = r.sharedMaterial();
    Add(r.sharedMesh, r.transform(), material.get(), cameraPosition);
    return true;
  });
  // Far to near, so that what lies behind a see-through object shows through it.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// Expects program_ in use with the frame's camera and light uniforms set; changes only the values
// that belong to one item.
void GlRenderer::DrawItemNow(const DrawItem& item, bool outlinePass) {
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, &item.model.m[0][0]);
  const engine::Matrix4x4 inv = item.model.inverse();
  // The upper left 3 x 3 of the inverse, stored column by column; GL_TRUE in the upload below does
  // the transposing.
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

// Returns the number of shapes collected, each counted once even if its outline takes a second
// draw; labels and trails are not included. Without a camera it only clears the target and returns
// 0.
int GlRenderer::Draw(engine::Engine& engine, const PixelRect& target) {
  engine::Camera* camera = engine::Camera::main();
  const engine::Color bg = camera ? camera->backgroundColor : engine::Color(0.1f, 0.1f, 0.12f, 1.f);
  glViewport(target.x, target.y, target.width, target.height);
  glScissor(target.x, target.y, target.width, target.height);
  // glClear ignores the viewport; the scissor is what keeps it inside the target rectangle.
  glEnable(GL_SCISSOR_TEST);
  glClearColor(bg.r, bg.g, bg.b, 1.f);
  // glClear skips the depth buffer while depth writes are off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Reset here as well as in DrawLabels, since the early return below never gets there.
  labelCount_ = 0;
  if (!camera || program_ == 0 || target.width <= 0 || target.height <= 0) {
    glDisable(GL_SCISSOR_TEST);
    return 0;
  }
  const engine::Vector3 eye = camera->transform().position();
  Collect(engine, eye);

  // Used when the scene has no directional light: white, shining mostly downward.
  engine::Vector3 lightDir = engine::Vector3(0.3f, -1.f, 0.5f).normalized();
  engine::Color lightColor = engine::Color::white;
  // Takes the first directional light met; returning false ends the search, true goes on to the
  // next light.
  engine.VisitObjectsOfType<engine::Light>([&](engine::Light& light) {
    if (light.type != engine::Light::Type::Directional) return true;
    lightDir = light.transform().forward().normalized();
    lightColor = light.color * light.intensity;
    return false;
  });

  // The view matrix applies first, then the projection. The labels and trails take this same
  // product, so their depths agree with the shapes'.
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
  // The body goes first and fills the depth buffer. The hull's far side lies behind it and fails
  // the depth test there, so it shows only where it sticks out past the body.
  for (const DrawItem& item : opaque_) {
    if (item.color.a > 0.f) DrawItemNow(item, false);
    if (item.hasOutline) DrawItemNow(item, true);
  }
  // After the opaque shapes, which can then hide a label, and before the see-through ones, which
  // blend over it.
  DrawLabels(engine, viewProj, eye);
  // DrawLabels may have switched programs and turned blending off. The uniforms set above belong
  // to program_ and still hold.
  glUseProgram(program_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Without depth writes, a see-through shape cannot cut away parts of another that is drawn after
  // it.
  glDepthMask(GL_FALSE);
  for (const DrawItem& item : transparent_) {
    if (item.color.a > 0.f) DrawItemNow(item, false);
    if (item.hasOutline) DrawItemNow(item, true);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Trails come last and blend over see-through shapes even when they lie behind them, as those
  // left no depth.
  DrawTrails(engine, viewProj, eye);
  // Scissor, vertex array and program are released for whatever draws next; the depth test stays
  // enabled.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  return static_cast<int>(opaque_.size() + transparent_.size());
}

}  // namespace cuberun
