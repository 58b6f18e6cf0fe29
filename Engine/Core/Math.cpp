/*
 * Holds the arithmetic behind positions, rotations, colours and transform matrices. Matrices are
 * stored as m[column][row] and act on column vectors, and for quaternions as for matrices a * b
 * applies b first. Angles go in and out in degrees and are radians only inside. Where the maths
 * breaks down, as with zero-length vectors or singular matrices, functions return a plain fallback
 * such as zero or identity instead of dividing by nearly nothing, so callers cannot tell that case
 * from a real result.
 */
#include "Engine/Core/Math.h"

#include <algorithm>

namespace engine {

const Vector2 Vector2::zero{0, 0}, Vector2::one{1, 1}, Vector2::up{0, 1}, Vector2::down{0, -1},
    Vector2::left{-1, 0}, Vector2::right{1, 0};

const Vector3 Vector3::zero{0, 0, 0}, Vector3::one{1, 1, 1}, Vector3::up{0, 1, 0},
    Vector3::down{0, -1, 0}, Vector3::forward{0, 0, 1}, Vector3::back{0, 0, -1},
    Vector3::left{-1, 0, 0}, Vector3::right{1, 0, 0};

const Quaternion Quaternion::identity{0, 0, 0, 1};

const Color Color::white{1, 1, 1, 1}, Color::black{0, 0, 0, 1}, Color::red{1, 0, 0, 1},
    Color::green{0, 1, 0, 1}, Color::blue{0, 0, 1, 1}, Color::yellow{1, 0.92156863f, 0.015686275f, 1},
    Color::cyan{0, 1, 1, 1}, Color::magenta{1, 0, 1, 1}, Color::gray{0.5f, 0.5f, 0.5f, 1},
    Color::grey{0.5f, 0.5f, 0.5f, 1}, Color::clear{0, 0, 0, 0};

const Matrix4x4 Matrix4x4::identity{};

// ---- Vector2 ----

Vector2 Vector2::normalized() const {
  // Vectors of length 1e-5 or less become zero, which AngleAxis and LookRotation test for to
  // detect a missing direction.
  float m = magnitude();
  return m > 1e-5f ? *this / m : zero;
}
float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
  Vector2 d = target - current;
  float m = d.magnitude();
  // Landing exactly on the target avoids overshoot, and the zero test avoids 0/0 when maxDelta is
  // negative. From (0, 0) to (3, 4) with maxDelta 1, the distance is 5 and the result (0.6, 0.8).
  if (m <= maxDelta || m == 0.f) return target;
  return current + d / m * maxDelta;
}
// Equal means less than 1e-5 apart, so equality does not carry over a chain of points, and the
// operator does not suit hashing or exact change checks.
bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }

// ---- Vector3 ----

Vector3 Vector3::normalized() const {
  float m = magnitude();
  return m > 1e-5f ? *this / m : zero;
}
float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
// Without the clamp, t outside 0..1 runs past the ends: t = 1.5 lands half the span beyond b.
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 d = target - current;
  float m = d.magnitude();
  if (m <= maxDelta || m == 0.f) return target;
  return current + d / m * maxDelta;
}
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
  float sq = Dot(n, n);
  // Dividing by the squared length means n need not be a unit vector: v = (3, 4, 0) on n = (2, 0,
  // 0) gives 6 / 4 = 1.5 times n, which is (3, 0, 0).
  return sq < Mathf::Epsilon ? zero : n * (Dot(v, n) / sq);
}
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.f;
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. The angle has
  // no sign and lies in 0..180.
  return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.f, 1.f)) * Mathf::Rad2Deg;
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float m = v.magnitude();
  return m > maxLength && m > 0.f ? v / m * maxLength : v;
}
Vector3 Vector3::Min(Vector3 a, Vector3 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 Vector3::Max(Vector3 a, Vector3 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }

// ---- Quaternion ----

Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(Quaternion q, Vector3 v) {
  // v + 2w(u x v) + 2 u x (u x v), with u the vector part.
  Vector3 u{q.x, q.y, q.z};
  // t holds 2(u x v), so both cross terms of the formula share it. The formula holds for unit
  // quaternions only.
  Vector3 t = Vector3::Cross(u, v) * 2.f;
  return v + t * q.w + Vector3::Cross(u, t);
}

// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot is the
// cosine of half the angle between them, so rotations less than about 0.16 degrees apart compare
// equal.
bool operator==(Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)) > 1.f - 1e-6f; }

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.f) return identity;
  // A quaternion stores half the angle: 90 degrees about y gives (0, 0.7071, 0, 0.7071).
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
  Quaternion qx = AngleAxis(d.x, Vector3::right);
  Quaternion qy = AngleAxis(d.y, Vector3::up);
  Quaternion qz = AngleAxis(d.z, Vector3::forward);
  return qy * qx * qz;  // z first, then x, then y
}

namespace {
// Brings an angle into 0..360, with 360 excluded: -90 becomes 270. Values within 1e-4 of 360
// become 0, so a tiny negative rounding error does not read as almost a full turn.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0.f) r += 360.f;
  if (r >= 360.f - 1e-4f) r = 0.f;
  return r;
}
}  // namespace

// Undoes Euler, but returns one of several equal triples: x comes from asin and so stays within 90
// degrees of level, and Euler(100, 0, 0) reads back as (80, 180, 180).
Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  // Rows of the rotation matrix R = Ry * Rx * Rz.
  float m12 = 2.f * (q.y * q.z - q.w * q.x);
  float m02 = 2.f * (q.x * q.z + q.w * q.y);
  float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
  float m10 = 2.f * (q.x * q.y + q.w * q.z);
  float m11 = 1.f - 2.f * (q.x * q.x + q.z * q.z);
  float sx = Mathf::Clamp(-m12, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Past this limit, about 89.7 degrees, the cosine of x is nearly zero, and so are all four atan2
  // inputs below, which would leave y and z to rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);
    float m20 = 2.f * (q.x * q.z - q.w * q.y);
    y = std::atan2(-m20, m00);
    z = 0.f;
  }
  return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion Quaternion::normalized() const {
  float m = std::sqrt(Dot(*this, *this));
  if (m < 1e-8f) return identity;
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.f) return identity;
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // forward parallel to up: any right vector works.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up : Vector3::forward, f);
  }
  // Needed because the cross product is shorter than 1 unless up is perpendicular to f; u then
  // comes out as a unit vector by itself.
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch takes its root from a component that is large in its case, so the divisor s stays
  // well away from zero. Facing (0, 0, -1) with up along y gives the diagonal -1, 1, -1 and trace
  // -1; the m11 branch then has s = 4 and yields (0, 1, 0, 0), a half turn about y.
  if (trace > 0.f) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d > 1.f - 1e-6f) return identity;
  // For opposite directions the cross product and 1 + d both vanish, so the general formula has no
  // axis. Any perpendicular axis serves; up replaces right when a lies along x.
  if (d < -1.f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right, a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, a);
    return AngleAxis(180.f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // Normalising (a x b, 1 + a.b) gives the half-angle quaternion without trigonometry: right to up
  // gives (0, 0, 1, 1) before scaling, 90 degrees about z.
  return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Flipping the sign keeps the rotation but makes the blend take the shorter way round.
  if (d < 0.f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations, under about 3.6 degrees apart, would divide by a sine close to zero
  // below; a straight blend is accurate enough there.
  if (d > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                 a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Follows the same path as Slerp and is cheaper, but does not turn at a constant speed.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0.f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(Dot(a.normalized(), b.normalized()));
  // The dot is the cosine of half the angle, hence the factor 2. Nearly equal rotations give
  // exactly 0, which RotateTowards relies on before it divides by the angle.
  return d > 1.f - 1e-6f ? 0.f : std::acos(std::fmin(d, 1.f)) * 2.f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3. Only the top is limited, so a negative
  // maxDegrees turns away from the target.
  return SlerpUnclamped(from, to, std::fmin(1.f, maxDegrees / angle));
}

// ---- Color ----

Color Color::Lerp(Color x, Color y, float t) {
  t = Mathf::Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
bool operator==(Color x, Color y) {
  return Mathf::Approximately(x.r, y.r) && Mathf::Approximately(x.g, y.g) &&
         Mathf::Approximately(x.b, y.b) && Mathf::Approximately(x.a, y.a);
}

// ---- Matrix4x4 ----

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float s = 0.f;
      // k runs over the columns of a and the rows of b.
      for (int k = 0; k < 4; ++k) s += a.m[k][row] * b.m[c][k];
      r.m[c][row] = s;
    }
  }
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 p) {
  Matrix4x4 r;
  r.m[3][0] = p.x;
  r.m[3][1] = p.y;
  r.m[3][2] = p.z;
  return r;
}

// Expects a unit quaternion; any other length would skew the result. Each of the first three
// columns is the image of one axis.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = 1 - 2 * (yy + zz);
  r.m[0][1] = 2 * (xy + wz);
  r.m[0][2] = 2 * (xz - wy);
  r.m[1][0] = 2 * (xy - wz);
  r.m[1][1] = 1 - 2 * (xx + zz);
  r.m[1][2] = 2 * (yz + wx);
  r.m[2][0] = 2 * (xz + wy);
  r.m[2][1] = 2 * (yz - wx);
  r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion rot, Vector3 scale) {
  // The same as Translate * Rotate * Scale without two full products: scaling on the right only
  // multiplies each rotation column by its factor.
  Matrix4x4 r = Rotate(rot);
  for (int row = 0; row < 3; ++row) {
    r.m[0][row] *= scale.x;
    r.m[1][row] *= scale.y;
    r.m[2][row] *= scale.z;
  }
  r.m[3][0] = pos.x;
  r.m[3][1] = pos.y;
  r.m[3][2] = pos.z;
  return r;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector3 r = MultiplyPoint3x4(p);
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // Only a projective matrix makes w differ from 1; the point is left undivided when w is 0.
  return w != 0.f && w != 1.f ? r / w : r;
}

// Leaves out the translation column, as a direction has no position, but scale still changes its
// length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // Gauss-Jordan on the row-major copy.
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Swaps the indices from column-first storage, and puts the identity in the right half,
      // which the elimination turns into the inverse. Doubles limit the rounding error.
      a[r][c] = m[c][r];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      // Taking the largest entry as pivot keeps the division below accurate, and handles a zero on
      // the diagonal.
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    // No usable pivot means the matrix is singular, for example through a zero scale on one axis.
    if (std::fabs(a[pivot][col]) < 1e-12) return identity;
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    }
    double inv = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0.0) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out.m[c][r] = static_cast<float>(a[r][c + 4]);
  }
  return out;
}

}  // namespace engine
