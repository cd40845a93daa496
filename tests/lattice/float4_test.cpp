// The lattice's four-wide type against scalar code, in whichever version this binary builds
// (SSE, WebAssembly SIMD or plain floats): the operations the bit-for-bit comparisons rely on.
#include "platform/engine/float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace gloop {

using namespace simd;
namespace {

// Each test loads known lanes into Float4 values, applies an operation and stores the result
// through Out, so that single lanes can be read back. Arithmetic is checked lane by lane against a
// scalar function paired with it in a table, and comparisons through MoveMask and the raw lane
// bits. The last test fills its arrays with distinct values, so a lane that lands in the wrong
// place shows up.
struct alignas(16) Lanes {
    float v[4];
};

Lanes Out(Float4 a) {
    Lanes r;
    Store(r.v, a);
    return r;
}

// Needed because == cannot tell 0.0f from -0.0f (bits 0 and 0x80000000) and a NaN is not even
// equal to itself. The copy through memcpy avoids reading a float through a pointer of another
// type.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(Float4, ArithmeticIsTheScalarOperationLaneByLane) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    alignas(16) const float a[4] = {1.0f / 3, -0.0f, 1e-30f, 7.25f};
    alignas(16) const float b[4] = {3.0f, 0.0f, 1e30f, -0.1f};
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets one table hold
        // both versions. For sqrt the second operand is ignored.
        Float4 (*vector)(Float4, Float4);
        float (*scalar)(float, float);
        bool nan = false;  // also with NaN operands, whose handling min and max define
    };
    const Case cases[] = {
        {"add", [](Float4 x, Float4 y) { return x + y; }, [](float x, float y) { return x + y; }},
        {"sub", [](Float4 x, Float4 y) { return x - y; }, [](float x, float y) { return x - y; }},
        {"mul", [](Float4 x, Float4 y) { return x * y; }, [](float x, float y) { return x * y; }},
        {"div", [](Float4 x, Float4 y) { return x / y; }, [](float x, float y) { return x / y; }},
        {"sqrt", [](Float4 x, Float4) { return Sqrt(x); }, [](float x, float) { return std::sqrt(x); }},
        // SSE's rule: the second operand where the first is not strictly smaller (NaN included).
        {"min", [](Float4 x, Float4 y) { return Min(x, y); }, [](float x, float y) { return x < y ? x : y; }, true},
        {"max", [](Float4 x, Float4 y) { return Max(x, y); }, [](float x, float y) { return x > y ? x : y; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool withNan : {false, c.nan}) {
            alignas(16) float x[4], y[4];
            std::memcpy(x, a, sizeof x);
            std::memcpy(y, b, sizeof y);
            // NaN goes first in lane 2 and second in lane 3. Under the min and max rule a
            // comparison with NaN is false, so lane 2 gives 1e30 and lane 3 gives the NaN.
            if (withNan) x[2] = nan, y[3] = nan;
            const Lanes r = Out(c.vector(Load(x), Load(y)));
            for (int l = 0; l < 4; ++l) EXPECT_EQ(Bits(r.v[l]), Bits(c.scalar(x[l], y[l]))) << "lane " << l;
        }
    }
}

TEST(Float4, ComparisonsGiveWholeLaneMasksAndNaNCountsAsNotGreater) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    alignas(16) const float a[4] = {1, 2, nan, -0.0f};
    alignas(16) const float b[4] = {2, 1, 0, 0.0f};
    const Float4 x = Load(a), y = Load(b);
    // Bit l of the mask is lane l: only 2 > 1 in lane 1 holds, hence 0b0010.
    EXPECT_EQ(MoveMask(Greater(x, y)), 0b0010);
    EXPECT_EQ(MoveMask(Less(x, y)), 0b0001);
    // The exact complement of Greater, so the NaN lane 2 is set here though neither Greater nor
    // Less sets it.
    EXPECT_EQ(MoveMask(NotGreater(x, y)), 0b1101);
    EXPECT_EQ(MoveMask(Ordered(x, y)), 0b1011);
    const Lanes m = Out(Greater(x, y));
    EXPECT_EQ(Bits(m.v[1]), 0xFFFFFFFFu);
    EXPECT_EQ(Bits(m.v[0]), 0u);
    // Select, And, AndNot and Xor work on the bits.
    const Lanes s = Out(Select(Greater(x, y), Splat(5), Splat(-0.0f)));
    EXPECT_EQ(s.v[1], 5.0f);
    EXPECT_EQ(Bits(s.v[0]), Bits(-0.0f));
    // The second operand's bits are cleared from the first, so -0.0f strips the sign. SSE's own
    // andnot complements its first operand instead; swapped operands would give 0 here.
    EXPECT_EQ(Bits(Out(AndNot(Splat(-1.5f), Splat(-0.0f))).v[3]), Bits(1.5f));
    EXPECT_EQ(Out(Splat(2.0f) ^ Splat(-0.0f)).v[0], -2.0f);
}

TEST(Float4, TriplesSplitAndJoinAndMatricesTranspose) {
    float xyz[12];
    for (int k = 0; k < 12; ++k) xyz[k] = static_cast<float>(k) + 0.5f;
    Float4 x, y, z;
    Deinterleave(xyz, x, y, z);
    const Lanes lx = Out(x), ly = Out(y), lz = Out(z);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(lx.v[l], xyz[3 * l]);
        EXPECT_EQ(ly.v[l], xyz[3 * l + 1]);
        EXPECT_EQ(lz.v[l], xyz[3 * l + 2]);
    }
    Float4 x2, y2;
    DeinterleaveXY(xyz, x2, y2);
    EXPECT_EQ(std::memcmp(Out(x2).v, lx.v, 16), 0);
    EXPECT_EQ(std::memcmp(Out(y2).v, ly.v, 16), 0);
    // Starts at zero, a value xyz does not contain, so a float that Interleave leaves unwritten
    // fails the comparison.
    float back[12] = {};
    Interleave(back, x, y, z);
    EXPECT_EQ(std::memcmp(back, xyz, sizeof xyz), 0);

    alignas(16) float rows[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = static_cast<float>(10 * r + c);
    Float4 a = Load(rows[0]), b = Load(rows[1]), c = Load(rows[2]), d = Load(rows[3]);
    // Works in place: row 2, column 3 holds 23, which must end up in t[3].v[2].
    Transpose(a, b, c, d);
    const Lanes t[4] = {Out(a), Out(b), Out(c), Out(d)};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(t[r].v[k], rows[k][r]);
}

}  // namespace
}  // namespace gloop
