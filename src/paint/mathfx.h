// Geometry helpers of the drawing module.
#pragma once

#include <vector>

#include "paint/bezier_curve.h"
#include "platform/engine/math.h"

namespace gloop::Mathfx {

/// The point of the segment nearest to `point`; lineStart itself for a zero-length segment.
Vector2 NearestPointStrict(Vector2 lineStart, Vector2 lineEnd, Vector2 point);
/// Soft brush profile: 0.94284 at the centre, 0.09993 at 0.68 · inRadius, ~0 at inRadius.
/// Always in [0, 1]; 0 when the ratio is undefined (a zero radius at distance 0).
float GaussFalloff(float distance, float inRadius);
/// Point of the cubic at t, t clamped to [0, 1].
Vector2 CubicBezier(float t, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3);
/// True when p lies closer than rad to any curve of the chain, measured against the
/// curves' sampled points and the segments between them. Points without a built curve
/// (before Drawing::DrawBezier has linked them) count for nothing.
bool IsNearBeziers(Vector2 p, const std::vector<BezierPoint>& points, float rad);
/// p divided by its length; p must not be zero.
Vector2 Normalize(Vector2 p);

}  // namespace gloop::Mathfx
