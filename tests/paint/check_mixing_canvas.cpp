// Checks the canvas the scripted mixing run saved: between the two discs there is paint
// blended from both colours, and the discs away from the smear keep their own colours.
// Usage: check_mixing_canvas CANVAS.png DUMP.json  (exit 0 when the canvas is right)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/texture.h"

namespace {

using gloop::Color;

// Straight-line distance in RGB with alpha ignored: 0 for equal colours, about 1.73 from black to
// white.
float Distance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The ends may come in either order. The slack of 0.02 is about five steps of an 8-bit channel.
bool Between(float v, float a, float b) { return v >= std::fmin(a, b) - 0.02f && v <= std::fmax(a, b) + 0.02f; }

Color ColorAt(const nlohmann::json& j) { return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1); }

int Fail(const char* what, int x, int y, const Color& c) {
    std::fprintf(stderr, "check_mixing_canvas: %s at (%d, %d): %.3f %.3f %.3f\n", what, x, y, c.r, c.g, c.b);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_mixing_canvas CANVAS.png DUMP.json\n");
        return 2;
    }
    std::ifstream png(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(png)), {});
    gloop::Texture2D canvas;
    if (!canvas.LoadImage(bytes) || canvas.width() != 192 || canvas.height() != 256) {
        std::fprintf(stderr, "check_mixing_canvas: %s is not a 192 x 256 PNG\n", argv[1]);
        return 1;
    }
    std::ifstream dumpFile(argv[2]);
    // With exceptions off, malformed or empty input gives a discarded value, which the next test
    // turns into a message and exit code 1.
    const auto dump = nlohmann::json::parse(dumpFile, nullptr, false);
    if (dump.is_discarded() || !dump.contains("state") || !dump["state"].contains("PainterGame")) {
        std::fprintf(stderr, "check_mixing_canvas: %s has no drawing-mode state\n", argv[2]);
        return 1;
    }
    const Color up = ColorAt(dump["state"]["PainterGame"]["colorUp"]);
    const Color down = ColorAt(dump["state"]["PainterGame"]["colorDown"]);
    // A blended point must later lie more than 0.1 from both colours. On a straight mix of colours
    // 0.2 apart no point does; at 0.3 the middle third can.
    if (Distance(up, down) < 0.3f) {
        std::fprintf(stderr, "check_mixing_canvas: the two colours are too alike to tell a blend\n");
        return 1;
    }
    // The discs of the scene: (60, 180) and (130, 80), radius 40; the smear runs between them.
    struct Spot {
        int x, y;
        Color expected;
    };
    // Each spot is offset by 25 and 15 from its disc's centre, on the side away from the other
    // disc: about 29 pixels out, well within the radius of 40.
    for (const Spot& s : {Spot{35, 195, up}, Spot{155, 65, down}}) {
        const Color c = canvas.GetPixel(s.x, s.y);
        if (Distance(c, s.expected) > 0.05f) return Fail("a disc lost its colour", s.x, s.y, c);
    }
    int blended = 0;
    for (int k = 1; k < 10; ++k) {
        // Runs from (67, 170) to (123, 90) in steps of about 12.2 pixels; k = 0 and k = 10 would
        // be the disc centres. Points 4 to 6 lie outside both discs.
        const int x = 60 + 7 * k, y = 180 - 10 * k;
        const Color c = canvas.GetPixel(x, y);
        // Unpainted paper would also be far from both colours, hence the distance from white. Red
        // and blue must lie between the two colours, while green is not held to a range.
        const bool mix = Distance(c, up) > 0.1f && Distance(c, down) > 0.1f && Distance(c, Color::white()) > 0.1f &&
                         Between(c.r, up.r, down.r) && Between(c.b, up.b, down.b);
        if (mix) ++blended;
    }
    if (blended < 3) {
        // This is the sample for k = 5, halfway between the centres, reported as a typical failing
        // colour.
        const Color mid = canvas.GetPixel(95, 130);
        return Fail("no blend of the two colours between the discs", 95, 130, mid);
    }
    std::printf("check_mixing_canvas: %d of 9 points between the discs are blended\n", blended);
    return 0;
}
