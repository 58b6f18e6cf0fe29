/*
 * Supplies the value types that scene and camera code computes with. Scalar helpers come first and
 * build on one another: Clamp bounds Clamp01, Lerp and Repeat, and Repeat in turn carries PingPong
 * and DeltaAngle. Vectors feed the later types: a Ray normalises its direction on construction,
 * quaternions rotate vectors, and a matrix is composed from a position, a rotation and a scale.
 * Default values are usable as they stand: zero vectors, opaque black, and the identity for
 * quaternions and matrices. Vector equality is approximate, so it is not transitive and does not
 * suit hashing.
 */
#pragma once
// Vectors, quaternions, colours, rays and matrices with the conventions the game was written for:
// left-handed, y up, z forward, angles in degrees, Euler order Z then X then Y.
#include <cmath>

namespace engine {

struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.f;
  static constexpr float Rad2Deg = 180.f / PI;
  // Far below the spacing of floats near 1, so 1 + Epsilon is still 1. It is no tolerance for
  // ordinary comparisons; Approximately is.
  static constexpr float Epsilon = 1.17549435e-38f;

  // Expects lo <= hi. A NaN fails both comparisons and comes back unchanged, so clamping does not
  // filter it out.
  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  // Extrapolates where Lerp stops: from 10 to 20 with t = 1.5, this gives 25 and Lerp gives 20.
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // 0 when a == b (instead of a division by zero).
  static float InverseLerp(float a, float b, float v) {
    // Works for descending ranges too, since both differences change sign: a = 20, b = 10, v = 15
    // gives -5 / -10 = 0.5.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.f;
  }
  // Equal within a tolerance that scales with the magnitudes.
  static bool Approximately(float a, float b) {
    // The larger magnitude sets the tolerance: about 0.001 for values near 1000. Below magnitude 1
    // it stays at 1e-6, so values close to zero can still match.
    float m = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * m, 1e-6f);
  }
  static float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target avoids overshooting and jittering around it: from 0 towards 10
    // in steps of 3 the values are 3, 6, 9, 10. maxDelta is expected to be non-negative; a
    // negative one moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
  }
  // t wrapped into [0, length).
  static float Repeat(float t, float length) {
    // floor rounds down for negative t as well, so the wrap goes upwards: Repeat(-30, 360) is -30
    // + 360 = 330, where fmod would give -30. length must be positive, as it is the divisor.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
  }
  static float PingPong(float t, float length) {
    // One full cycle is there and back, hence twice the length. With length 3, t = 4 gives 3 - |4
    // - 3| = 2, already on the way back.
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
  }
  // Zero counts as positive, so the result is never 0 and can be used directly as a facing factor.
  static float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
  static float Abs(float v) { return std::fabs(v); }
  static float Min(float a, float b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. The result must fit in
  // an int.
  static int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }
  // The floor matters for negative values: -1.5 gives -2, while a bare cast would truncate to -1.
  static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
  static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
  static float DeltaAngle(float current, float target) {
    // Takes the short way round, with a result above -180 and up to 180: 350 to 10 gives 20, and
    // 10 to 350 wraps to 340 and becomes -20. Exactly half a turn stays +180.
    float d = Repeat(target - current, 360.f);
    return d > 180.f ? d - 360.f : d;
  }
  static float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t² - 2t³ has zero slope at both ends, so motion starts and stops gently: t = 0.25
    // becomes 0.15625, while 0.5 stays 0.5.
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
  }
};

struct Vector2 {
  float x = 0.f, y = 0.f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root. When comparing with a distance, square that distance too.
  float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const;

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);

  // Vector2 is still incomplete inside its own body, so constants of its own type can only be
  // declared here, not initialised.
  static const Vector2 zero, one, up, down, left, right;
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
// The divisor is not checked: a zero s yields infinities or NaN, which then spread through later
// arithmetic.
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
inline Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
inline Vector2& operator-=(Vector2& a, Vector2 b) { return a = a - b; }
inline Vector2& operator*=(Vector2& a, float s) { return a = a * s; }
bool operator==(Vector2 a, Vector2 b);  // approximate, like the engine the game targets
inline bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

struct Vector3 {
  float x = 0.f, y = 0.f, z = 0.f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
  // Lets a Vector2 be mixed into Vector3 expressions: adding one keeps the other operand's z, but
  // assigning one resets z to 0.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.f) {}  // NOLINT: implicit like the original

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  // zero for (near) zero vectors.
  Vector3 normalized() const;
  // Indices other than 0 and 1 all select z without a range check, so callers must keep i within
  // 0..2.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of operands decides the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
  // gives (0,0,-1). Parallel inputs give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b);
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  // Unsigned angle in degrees.
  static float Angle(Vector3 from, Vector3 to);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static Vector3 Min(Vector3 a, Vector3 b);
  static Vector3 Max(Vector3 a, Vector3 b);

  static const Vector3 zero, one, up, down, forward, back, left, right;
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
inline Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
inline Vector3& operator*=(Vector3& a, float s) { return a = a * s; }
inline Vector3& operator/=(Vector3& a, float s) { return a = a / s; }
bool operator==(Vector3 a, Vector3 b);  // approximate (squared distance < 1e-10)
inline bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

struct Vector4 {
  float x = 0.f, y = 0.f, z = 0.f, w = 0.f;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct Quaternion {
  // w starts at 1 because four zeros would not describe a rotation.
  float x = 0.f, y = 0.f, z = 0.f, w = 1.f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Rotates z degrees about z, then x about x, then y about y.
  static Quaternion Euler(Vector3 degrees);
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  // Each angle in [0, 360).
  Vector3 eulerAngles() const;
  Quaternion normalized() const;

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // The conjugate equals the inverse only at unit length, so normalise a quaternion that has
  // drifted first.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  // For unit quaternions both 1 and -1 mean the same rotation, because q and -q turn vectors
  // alike.
  static float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);

  static const Quaternion identity;
};

Quaternion operator*(Quaternion a, Quaternion b);  // apply b, then a
Vector3 operator*(Quaternion q, Vector3 v);        // rotate v
bool operator==(Quaternion a, Quaternion b);       // same rotation within tolerance
inline bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

struct Color {
  float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

  static Color Lerp(Color x, Color y, float t);
  // 0xRRGGBB or 0xRRGGBBAA style construction from 0..255 channels.
  static Color FromBytes(int r, int g, int b, int a = 255) {
    // Channels are not clamped; 255 maps to exactly 1, and larger inputs exceed it.
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }

  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;
};

// Alpha is scaled along with the colour, so white * 0.5 is also half transparent.
constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
bool operator==(Color x, Color y);
inline bool operator!=(Color x, Color y) { return !(x == y); }

struct Rect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width / 2.f, y + height / 2.f}; }
  // The lower edges are inside and the upper ones outside, so a point on a shared edge belongs to
  // one neighbour only: x = 10 misses a Rect spanning 0 to 10 and hits the one starting at 10. A
  // zero or negative size contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
};

// A half-line in world space: camera rays, pointer picking and physics ray casts.
struct Ray {
  Vector3 origin;
  // The field is public, so a direct assignment skips the constructor's normalisation.
  Vector3 direction = Vector3::forward;  // unit length when built by the engine

  constexpr Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  // distance is in world units only while direction has unit length.
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Column-major 4x4 matrix: m[col][row]; points are columns (M * p).
struct Matrix4x4 {
  // Each inner brace is a column, so the last one holds the translation that GetPosition reads.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale);
  static Matrix4x4 Translate(Vector3 pos);
  static Matrix4x4 Rotate(Quaternion rot);
  static Matrix4x4 Scale(Vector3 scale);
  // The general inverse; identity for singular matrices.
  Matrix4x4 inverse() const;
  Vector3 MultiplyPoint(Vector3 p) const;
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Vector3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }
  // Takes the usual row, column order and swaps it for storage: Get(0, 3) reads m[3][0], the x
  // translation.
  float Get(int row, int col) const { return m[col][row]; }

  static const Matrix4x4 identity;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

}  // namespace engine
