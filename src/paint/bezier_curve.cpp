#include "paint/bezier_curve.h"

#include <algorithm>
#include <sstream>

#include "paint/mathfx.h"
#include "platform/engine/log.h"

namespace gloop {

BezierCurve::BezierCurve(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3) { Init(p0, p1, p2, p3); }

void BezierCurve::Init(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3) {
    float minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    rect = Rect{minX, minY, maxX - minX, maxY - minY};

    auto c = [&](float t) { return Mathfx::CubicBezier(t, p0, p1, p2, p3); };
    float chord0 = Vector2::Distance(c(0.0f), c(0.05f));
    float chord1 = Vector2::Distance(c(0.05f), c(0.10f));
    float chord2 = Vector2::Distance(c(0.10f), c(0.15f));
    float chord3 = Vector2::Distance(c(0.50f), c(0.55f));
    float chord4 = Vector2::Distance(c(0.55f), c(0.60f));
    aproxLength = chord0 + chord1 + chord2 + chord3 + chord4;

    // Every placed point rebuilds the whole chain, so this line is debug-only noise.
    if (Log::Enabled(LogLevel::Debug)) {
        std::ostringstream line;
        line << chord0 << "     " << chord2 << "   " << chord4;
        Log::Debug(line.str());
    }

    // Five chords of 0.05 each cover a quarter of the parameter range.
    aproxLength *= 4.0f;

    // Half a pixel between samples keeps the sampled polyline within the pixel grid's
    // resolution. A degenerate curve has an infinite step and keeps its first point only.
    float step = 0.5f / aproxLength;
    points.clear();
    float t = 0.0f;
    do {
        points.push_back(c(t));
        float next = t + step;
        if (!(next > t)) break;  // a step lost in rounding would never reach 1
        t = next;
    } while (t < 1.0f);
}

}  // namespace gloop
