#include "paint/mathfx.h"

#include <cassert>
#include <cmath>

namespace gloop::Mathfx {

Vector2 NearestPointStrict(Vector2 lineStart, Vector2 lineEnd, Vector2 point) {
    Vector2 full = lineEnd - lineStart;
    float length = full.magnitude();
    // A zero-length segment is a point; Normalize would divide by zero.
    if (length == 0.0f) return lineStart;
    Vector2 dir = Normalize(full);
    float t = Vector2::Dot(point - lineStart, dir) / Vector2::Dot(dir, dir);
    return lineStart + dir * Clamp(t, 0.0f, length);
}

float GaussFalloff(float distance, float inRadius) {
    float ratio = distance / inRadius;
    // 360^(−ratio^2.5 − 0.01) as one exp and one root: the brush evaluates it for every
    // pixel of a segment, and two pow calls cost most of the segment's time.
    constexpr float kLn360 = 5.886104031450156f;
    float v = std::exp(-(ratio * ratio * std::sqrt(ratio) + 0.01f) * kLn360);
    // NaN (0 / 0, or a negative ratio under the fractional power) must not reach a pixel.
    if (!(v >= 0.0f)) return 0.0f;
    return Clamp01(v);
}

Vector2 CubicBezier(float t, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3) {
    t = Clamp01(t);
    // De Casteljau's nested interpolation is the same polynomial as
    // u³·p0 + 3·t·u²·p1 + 3·t²·u·p2 + t³·p3 (u = 1 − t), but it returns a point exactly when
    // all four coincide, where the weights' float sum is only nearly 1.
    auto lerp = [t](Vector2 a, Vector2 b) { return a + (b - a) * t; };
    Vector2 a = lerp(p0, p1), b = lerp(p1, p2), c = lerp(p2, p3);
    Vector2 d = lerp(a, b), e = lerp(b, c);
    return lerp(d, e);
}

namespace {

float SqrDistanceToSegment(Vector2 a, Vector2 b, Vector2 p) { return (NearestPointStrict(a, b, p) - p).sqrMagnitude(); }

bool IsNearCurve(Vector2 p, const BezierCurve& curve, float rad, float radSq) {
    // The curve lies inside the hull of its control points, so its box widened by the
    // radius rejects most pixels of a block before any segment is measured.
    const Rect& r = curve.rect;
    if (p.x < r.x - rad || p.x > r.x + r.width + rad || p.y < r.y - rad || p.y > r.y + r.height + rad) return false;
    const std::vector<Vector2>& pts = curve.points;
    if (pts.empty()) return false;
    if (pts.size() == 1) return (pts[0] - p).sqrMagnitude() < radSq;
    for (size_t k = 0; k + 1 < pts.size(); ++k)
        if (SqrDistanceToSegment(pts[k], pts[k + 1], p) < radSq) return true;
    return false;
}

}  // namespace

bool IsNearBeziers(Vector2 p, const std::vector<BezierPoint>& points, float rad) {
    if (!(rad > 0.0f)) return false;
    float radSq = rad * rad;
    // Each curve is owned by the point it starts at, so visiting curve2 sees every curve once.
    for (const BezierPoint& bp : points)
        if (bp.curve2 && IsNearCurve(p, *bp.curve2, rad, radSq)) return true;
    return false;
}

Vector2 Normalize(Vector2 p) {
    assert((p.x != 0.0f || p.y != 0.0f) && "Normalize needs a non-zero vector");
    return p / p.magnitude();
}

}  // namespace gloop::Mathfx
