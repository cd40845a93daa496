// Cubic Bezier chains for the vector tool: the points the player places and the curves
// built between them.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math.h"

namespace gloop {

/// One cubic segment between two points of a chain, sampled densely enough to draw.
class BezierCurve {
public:
    /// From the start point, its handle, the end point's handle and the end point.
    BezierCurve(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3);
    void Init(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3);

    /// Positions along the curve, about half a pixel apart, starting at p0.
    std::vector<Vector2> points;
    /// Length estimate that chooses the sampling step; 0 when all control points coincide.
    float aproxLength = 0;
    /// Bounding box of the four control points (the curve lies inside it).
    Rect rect;
};

/// One point of a chain with its incoming and outgoing handles.
struct BezierPoint {
    BezierPoint() = default;
    BezierPoint(Vector2 m, Vector2 l, Vector2 r) : main(m), control1(l), control2(r) {}

    Vector2 main;
    Vector2 control1;                     ///< handle on the incoming side
    Vector2 control2;                     ///< handle on the outgoing side
    std::shared_ptr<BezierCurve> curve1;  ///< curve that ends here, set by Drawing::DrawBezier
    std::shared_ptr<BezierCurve> curve2;  ///< curve that starts here
};

}  // namespace gloop
