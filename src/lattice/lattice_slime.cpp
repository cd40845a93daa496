#include "lattice/lattice_slime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/engine/log.h"
#include "util/game_utils.h"

#if defined(__SSE2__) && !defined(GLOOP_LATTICE_SCALAR)
#include <emmintrin.h>
#define GLOOP_LATTICE_SSE 1
#endif

namespace gloop {

namespace {

// Neighbours of an interior point that share a triangle edge with it, read from prevPos.
struct Ring {
    Vector3 rt, lt, up, dn, ur, dl;
};

inline float PlanarDistance(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void LatticeSlime::BuildSheet() {
    if (xmax < 2 || ymax < 2 || xmax > 4096 || ymax > 4096) {
        Log::Warning("Lattice size " + std::to_string(xmax) + " x " + std::to_string(ymax) +
                     " is outside 2..4096 points; the sheet is not built");
        vecData.clear();
        return;
    }
    const int n = xmax * ymax;
    newPos1.assign(n, Vector3{});
    newPos2.assign(n, Vector3{});
    origPos.assign(n, Vector3{});
    colors.assign(n, Color(0, 0, 1, 1));
    uvs.assign(n, Vector2{});
    startUvs.assign(n, Vector2{});
    normals.assign(n, Vector3{});
    tris.assign(static_cast<size_t>(6 * ymax - 6) * (xmax - 1), 0);
    faceNormals_.assign(static_cast<size_t>(6) * (xmax - 1) * (ymax - 1), 0.0f);
    spanX_.assign(static_cast<size_t>(2) * xmax, 0.0f);
    soa_.assign(static_cast<size_t>(3) * n, 0.0f);
    spanY_.assign(static_cast<size_t>(2) * ymax, 0.0f);
    xmid = xmax / 2;
    ymid = ymax / 2;

    // A shallow dome whose rim is a circle of 0.6 * xmax points around the centre point.
    const float rim = 0.6f * xmax;
    for (int i = 0; i < ymax; ++i) {
        for (int j = 0; j < xmax; ++j) {
            const int index = j + i * xmax;
            const float x = xSize * j / (xmax - 1) - xSize * 0.5f;
            const float y = ySize * i / (ymax - 1) - ySize * 0.5f;
            const float dj = static_cast<float>(j - xmid), di = static_cast<float>(i - ymid);
            const float z = -0.01f * xSize * std::sqrt(std::max(0.0f, rim * rim - dj * dj - di * di)) / xmax;
            origPos[index] = Vector3(x, y, z);
            startUvs[index] = Vector2(static_cast<float>(j) / (xmax - 1), static_cast<float>(i) / (ymax - 1));
        }
    }

    // Every cell is split along its lower-left to upper-right diagonal.
    size_t t = 0;
    for (int j = 0; j < ymax - 1; ++j) {
        for (int k = 0; k < xmax - 1; ++k) {
            const int a = k + j * xmax;
            tris[t++] = a;
            tris[t++] = a + xmax;
            tris[t++] = a + xmax + 1;
            tris[t++] = a + xmax + 1;
            tris[t++] = a + 1;
            tris[t++] = a;
        }
    }

    // Each pair is stored once, on its lower-left point.
    vecData.clear();
    vecData.reserve(n);
    for (int y = 0; y < ymax; ++y) {
        for (int x = 0; x < xmax; ++x) {
            vecData.emplace_back(x == 0 || y == 0 || x == xmax - 1 || y == ymax - 1);
            vecData.back().constraints.reserve(6);
            AddConstraint(x, y, x + 1, y, 1.0f);
            AddConstraint(x, y, x, y + 1, 1.0f);
            AddConstraint(x, y, x + 1, y + 1, 1.0f);
            AddConstraint(x, y, x + 2, y, 0.7f);
            AddConstraint(x, y, x, y + 2, 0.7f);
            AddConstraint(x, y, x + 2, y + 2, 0.7f);
        }
    }

    newPos1 = origPos;
    newPos2 = origPos;
    newPos = &newPos1;
    prevPos = &newPos2;
    RebuildConstraintSchedule();
    ComputeNormals();
    isRefractionChanged = false;
    UpdateRefractionUvs();
}

void LatticeSlime::AddConstraint(int x1, int y1, int x2, int y2, float strength) {
    if (x2 < 0 || y2 < 0 || x2 >= xmax || y2 >= ymax) return;
    const int a = vi(x1, y1), b = vi(x2, y2);
    vecData[a].AddConstraint(b, Vector3::Distance(origPos[a], origPos[b]), strength);
}

void LatticeSlime::RebuildConstraintSchedule() {
    const int n = static_cast<int>(vecData.size());
    conStart_.assign(n + 1, 0);
    slots_.clear();
    for (int i = 0; i < n; ++i) {
        conStart_[i] = static_cast<int>(slots_.size());
        for (const Constraint& c : vecData[i].constraints)
            if (c.isActive && c.i >= 0 && c.i < n && c.i != i)
                slots_.push_back(Slot{c.i, c.restDistance, c.strength, -1});
    }
    conStart_[n] = static_cast<int>(slots_.size());
    slots_.push_back(Slot{n, 0, 0, 0});  // what an exhausted or empty lane reads
    records_.assign(n + 1, Record{});
    // Lanes write a point's other ends after the group; a point that names the same other
    // point twice would read its own first write, so such a sheet takes the plain pass.
    plainPass_ = false;
    int most = 0;
    for (int i = 0; i < n; ++i) {
        most = std::max(most, conStart_[i + 1] - conStart_[i]);
        for (int a = conStart_[i]; a < conStart_[i + 1]; ++a)
            for (int b = conStart_[i]; b < a; ++b) plainPass_ |= slots_[a].j == slots_[b].j;
    }
    pending_.assign(static_cast<size_t>(kLanes) * most, Pending{});

    // List scheduling of the centre-out order: a point goes into the first group after every
    // group that touched one of its points, so no two points that share a point swap order.
    groups_.clear();
    std::vector<int> fill;
    std::vector<int> lastGroup;
    lastGroup.assign(static_cast<size_t>(n), -1);
    for (int a = 0; a < ymax; ++a) {
        const int y = ymid - a >= 0 ? ymid - a : a;
        for (int b = 0; b < xmax; ++b) {
            const int x = xmid - b >= 0 ? xmid - b : b;
            const int p = vi(x, y);
            if (conStart_[p] == conStart_[p + 1]) continue;
            int g = lastGroup[p] + 1;
            for (int s = conStart_[p]; s < conStart_[p + 1]; ++s) g = std::max(g, lastGroup[slots_[s].j] + 1);
            while (g < static_cast<int>(fill.size()) && fill[g] == kLanes) ++g;
            if (g == static_cast<int>(fill.size())) {
                fill.push_back(0);
                groups_.insert(groups_.end(), kLanes, -1);
            }
            groups_[static_cast<size_t>(g) * kLanes + fill[g]++] = p;
            lastGroup[p] = g;
            for (int s = conStart_[p]; s < conStart_[p + 1]; ++s) lastGroup[slots_[s].j] = g;
        }
    }
    // Each group's slots laid out round by round, four lanes at a time and already split by
    // field, padded, so the pass reads them in order with no shuffling.
    stream_.clear();
    streamStart_.clear();
    groupRounds_.clear();
    const Slot pad = slots_.back();
    for (size_t g = 0; g < groups_.size() / kLanes; ++g) {
        const int* lane = &groups_[g * kLanes];
        int rounds = 0;
        for (int l = 0; l < kLanes; ++l)
            if (lane[l] >= 0) rounds = std::max(rounds, conStart_[lane[l] + 1] - conStart_[lane[l]]);
        streamStart_.push_back(static_cast<int>(stream_.size()));
        groupRounds_.push_back(rounds);
        for (int k = 0; k < rounds; ++k)
            for (int h = 0; h < kLanes; h += 4) {
                QuadSlots q{};
                for (int l = 0; l < 4; ++l) {
                    const int i = lane[h + l];
                    const Slot& s = i >= 0 && k < conStart_[i + 1] - conStart_[i] ? slots_[conStart_[i] + k] : pad;
                    q.j[l] = s.j;
                    q.restDistance[l] = s.restDistance;
                    q.strength[l] = s.strength;
                    q.active[l] = s.active;
                }
                stream_.push_back(q);
            }
    }
}

void LatticeSlime::ResetFixedFlags() {
    for (VectorData& d : vecData) d.isCurrentlyFixed = d.isPermanentlyFixed;
}

int LatticeSlime::FingerSampleCount(float movement) {
    if (!(movement > 0.4f)) return 1;
    if (movement > 2.0f) return 5;
    return Clamp(static_cast<int>(std::ceil(movement / 0.4f)), 1, 5);
}

// One sample on one point. Reads only prevPos and writes only point i, so the order in which
// points are visited within one finger does not change the result.
//
//   down now  down before   what the points under the sample do
//   yes       no            pressed (the first frame; GameManager also sets the volume to 1)
//   yes       yes           pressed and dragged by the frame's movement
//   no        yes           released: stickiness pull and poke kick, positions kept
//   no        no            pressed (a finger the package lists without either flag)
// The sample's weight on a point at p, or 0 when the point is out of its reach.
// The logistic's exponent for a point at p; false when the point is out of reach.
static inline bool ReachExponent(const LatticeSlime& s, Vector3 p, Vector3 f, float& a) {
    const float dx = p.x - f.x, dy = p.y - f.y;
    const float q = (dx * dx + dy * dy) / (s.fingerRadius * s.fingerRadius);
    if (q > 1) return false;
    a = -9.0f * ((1.0f - std::sqrt(q)) * (s.fingerStrength + 1.0f) - 0.5f);
    return true;
}

// The weight is at most 0.25 exactly when e^a >= 3 (a >= ln 3 = 1.0986). Exponents well
// clear of that settle the test without the exponential: e^1.1 = 3.004 gives a weight
// below 0.2498 and e^1.09 = 2.974 one above 0.2516, far more than rounding can move.
constexpr float kSurelyOut = 1.1f, kSurelyIn = 1.09f;

static inline float WeightOf(float a) {
    if (a > kSurelyOut) return 0;
    // Logistic fall-off: near 1 at the centre, 0.25 at about 0.81 R with fingerStrength 1.
    const float w = 1.0f / (1.0f + std::exp(a));
    return w <= 0.25f ? 0.0f : w;
}

static inline float ReachWeight(const LatticeSlime& s, Vector3 p, Vector3 f) {
    float a;
    return ReachExponent(s, p, f, a) ? WeightOf(a) : 0.0f;
}

// ReachWeight(s, p, f) != 0, mostly without the exponential.
static inline bool InReach(const LatticeSlime& s, Vector3 p, Vector3 f) {
    float a;
    if (!ReachExponent(s, p, f, a)) return false;
    if (a < kSurelyIn) return true;
    return WeightOf(a) != 0;
}

#if GLOOP_LATTICE_SSE
// ReachExponent lane for lane on four consecutive points: bit l of `sure` is set when point
// l is surely in reach, of `maybe` when it may be (the sure ones, the few right at the
// quarter weight, NaNs); a point with neither bit has weight 0.
struct ReachQuad {
    __m128 ax, ay, r2, sharp, one, nine, half, in, out;
    ReachQuad(Vector3 at, float radius2, float sharpness)
        : ax(_mm_set1_ps(at.x)),
          ay(_mm_set1_ps(at.y)),
          r2(_mm_set1_ps(radius2)),
          sharp(_mm_set1_ps(sharpness)),
          one(_mm_set1_ps(1.0f)),
          nine(_mm_set1_ps(-9.0f)),
          half(_mm_set1_ps(0.5f)),
          in(_mm_set1_ps(kSurelyIn)),
          out(_mm_set1_ps(kSurelyOut)) {}
    void Test(const Vector3* p, int& sure, int& maybe) const {
        const float* f4 = &p->x;  // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
        const __m128 a4 = _mm_loadu_ps(f4), b4 = _mm_loadu_ps(f4 + 4), c4 = _mm_loadu_ps(f4 + 8);
        const __m128 xs = _mm_shuffle_ps(_mm_shuffle_ps(a4, b4, _MM_SHUFFLE(2, 2, 3, 0)),
                                         _mm_shuffle_ps(b4, c4, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
        const __m128 ys = _mm_shuffle_ps(_mm_shuffle_ps(a4, b4, _MM_SHUFFLE(0, 0, 1, 1)),
                                         _mm_shuffle_ps(b4, c4, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 dx = _mm_sub_ps(xs, ax), dy = _mm_sub_ps(ys, ay);
        const __m128 q = _mm_div_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), r2);
        const __m128 a = _mm_mul_ps(nine, _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(one, _mm_sqrt_ps(q)), sharp), half));
        const __m128 reach = _mm_cmpngt_ps(q, one);
        sure = _mm_movemask_ps(_mm_and_ps(reach, _mm_cmplt_ps(a, in)));
        maybe = _mm_movemask_ps(_mm_and_ps(reach, _mm_cmpngt_ps(a, out)));
    }
};
#endif

static inline void TouchPoint(LatticeSlime& s, bool release, int i, Vector3 p, Vector3 f, Vector3 delta,
                              const Vector3* prev, Vector3* next) {
    const float w = ReachWeight(s, p, f);
    if (w == 0) {
        next[i] = p;
        return;
    }
    VectorData& data = s.vecData[i];
    if (release) {
        next[i] = p;
        const float z = p.z;
        float k = s.materialStickiness, kick = 0;
        if (z > 0) {
            if (w > 0.7f && s.pokeEffect > 0.01f) {
                kick = s.pokeEffect * z * 0.65f;
                k = k - s.pokeEffect;
            }
            k = k + k * z * 0.15f;
        }
        data.velocity += Vector3(0, kick, -2.0f * s.currentPhysicsSpeed * k);
        return;
    }

    data.isCurrentlyFixed = data.isPermanentlyFixed || s.isFixedDuringSwipe;
    const int xmax = s.xmax;
    const Ring n{prev[i + 1], prev[i - 1], prev[i + xmax], prev[i - xmax], prev[i + xmax + 1], prev[i - xmax - 1]};
    Vector3 c(p.x + w * delta.x, p.y + w * delta.y, p.z);

    const float r = s.relativeMovementConstraint;
    if (PlanarDistance(c, n.rt) > r * s.xSize || PlanarDistance(c, n.lt) > r * s.xSize ||
        PlanarDistance(c, n.up) > r * s.ySize || PlanarDistance(c, n.dn) > r * s.ySize)
        c = p;

    // The target depth is capped and approached by at most w * P per sample; only 30 % of the
    // step is taken and the result is smoothed with the four direct neighbours.
    const float pressure = s.fingerPressStrength;
    const float a = (0.5f * w + 0.5f) * 3.4f * pressure;
    const float b = p.z + w * pressure;
    const float z1 = pressure > 0 ? std::min(a, b) : std::max(a, b);
    const float z2 = z1 + (p.z - z1) * 0.7f;
    c.z = (6.0f * z2 + n.rt.z + n.lt.z + n.up.z + n.dn.z) / 10.0f;

    const int level = static_cast<int>(s.flipProtectionLevel);
    if (level >= 50) {
        // Clockwise ring Rt, Dn, DL, Lt, Up, UR; each pair spans one of the point's triangles.
        const Vector3 ring[7] = {n.rt, n.dn, n.dl, n.lt, n.up, n.ur, n.rt};
        if (level <= 75)
            for (int k = 0; k < 6; ++k) c = LatticeSlime::HandleTriangleFlip(p, c, ring[k], ring[k + 1]);
        if (level >= 75)
            for (int k = 0; k < 6; ++k)
                if (LatticeSlime::IsFlip(ring[k] - c, ring[k + 1] - c)) {
                    c = p;
                    break;
                }
    }
    next[i] = c;
}

void LatticeSlime::CalculateFingerTouch(const Finger& finger, int i, Vector3 pos, Vector3 fingerPos,
                                        Vector3 fingerDistance) {
    TouchPoint(*this, !finger.down() && finger.wasDown(), i, pos, fingerPos, fingerDistance, prevPos->data(),
               newPos->data());
}

void LatticeSlime::PressFinger(const Finger& finger, Vector3 last, Vector3 current) {
    if (!built()) return;
    SwapBuffers();
    const Vector3* prev = prevPos->data();
    Vector3* next = newPos->data();

    // Points out of every sample's reach keep their previous position: one copy, then work
    // only inside the window. The copy also gathers each column's span of x and each row's
    // span of y, which bound the window exactly however the sheet is displaced.
    float* colLo = spanX_.data();
    float* colHi = colLo + xmax;
    float* rowLo = spanY_.data();
    float* rowHi = rowLo + ymax;
    std::fill(colLo, colLo + xmax, INFINITY);
    std::fill(colHi, colHi + xmax, -INFINITY);
    std::memcpy(next, prev, sizeof(Vector3) * static_cast<size_t>(pointCount()));
    bool finite = true;
    for (int y = 0; y < ymax; ++y) {
        const Vector3* row = prev + static_cast<size_t>(y) * xmax;
        float lo = INFINITY, hi = -INFINITY;
        int x = 0;
#if GLOOP_LATTICE_SSE
        // Four points are three registers: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const __m128 zero4 = _mm_setzero_ps();
        __m128 lo4 = _mm_set1_ps(INFINITY), hi4 = _mm_set1_ps(-INFINITY), ok = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (; x + 3 < xmax; x += 4) {
            const float* f = &row[x].x;
            const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
            const __m128 xs = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 3, 0)),
                                             _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
            const __m128 ys = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                             _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
            ok = _mm_and_ps(
                ok, _mm_and_ps(_mm_cmpord_ps(_mm_sub_ps(xs, xs), zero4), _mm_cmpord_ps(_mm_sub_ps(ys, ys), zero4)));
            lo4 = _mm_min_ps(lo4, ys);
            hi4 = _mm_max_ps(hi4, ys);
            _mm_storeu_ps(colLo + x, _mm_min_ps(_mm_loadu_ps(colLo + x), xs));
            _mm_storeu_ps(colHi + x, _mm_max_ps(_mm_loadu_ps(colHi + x), xs));
        }
        finite &= _mm_movemask_ps(ok) == 0xF;
        alignas(16) float l4[4], h4[4];
        _mm_store_ps(l4, lo4);
        _mm_store_ps(h4, hi4);
        for (int l = 0; l < 4; ++l) {
            lo = std::min(lo, l4[l]);
            hi = std::max(hi, h4[l]);
        }
#endif
        for (; x < xmax; ++x) {
            const Vector3 p = row[x];
            finite &= std::isfinite(p.x) && std::isfinite(p.y);
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
            colLo[x] = std::min(colLo[x], p.x);
            colHi[x] = std::max(colHi[x], p.x);
        }
        rowLo[y] = lo;
        rowHi[y] = hi;
    }

    const Vector3 delta = current - last;
    const int samples = FingerSampleCount(delta.magnitude());
    Vector3 f[5];
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int s = 0; s < samples; ++s) {
        f[s] = last + delta * (static_cast<float>(s) / samples);
        minX = std::min(minX, f[s].x);
        maxX = std::max(maxX, f[s].x);
        minY = std::min(minY, f[s].y);
        maxY = std::max(maxY, f[s].y);
    }

    int x0 = 1, x1 = xmax - 2, y0 = 1, y1 = ymax - 2;
    // q <= 1 needs |dx| and |dy| within R (a hair more for rounding); anything unusual (no
    // radius, NaN positions) keeps the whole sheet, which is what visiting every point does.
    const float radius = std::fabs(fingerRadius);
    const float reach = radius * 1.001f + 1e-6f * (std::fabs(xSize) + std::fabs(ySize));
    const bool window = finite && radius > 0 && std::isfinite(reach) && std::isfinite(minX + maxX + minY + maxY);
    if (window) {
        const float left = minX - reach, right = maxX + reach, bottom = minY - reach, top = maxY + reach;
        while (x0 <= x1 && (colHi[x0] < left || colLo[x0] > right)) ++x0;
        while (x1 >= x0 && (colHi[x1] < left || colLo[x1] > right)) --x1;
        while (y0 <= y1 && (rowHi[y0] < bottom || rowLo[y0] > top)) ++y0;
        while (y1 >= y0 && (rowHi[y1] < bottom || rowLo[y1] > top)) --y1;
    }

    // Each sample rewrites newPos from prevPos, so only the last one's positions remain;
    // earlier press samples leave just their fixed marks. Release pulls add up over all.
    const bool release = !finger.down() && finger.wasDown();
    const bool fixes = isFixedDuringSwipe;
    for (int s = 0; s < samples; ++s) {
        int sx0 = x0, sx1 = x1, sy0 = y0, sy1 = y1;
        if (window) {
            const float left = f[s].x - reach, right = f[s].x + reach, bottom = f[s].y - reach, top = f[s].y + reach;
            while (sx0 <= sx1 && (colHi[sx0] < left || colLo[sx0] > right)) ++sx0;
            while (sx1 >= sx0 && (colHi[sx1] < left || colLo[sx1] > right)) --sx1;
            while (sy0 <= sy1 && (rowHi[sy0] < bottom || rowLo[sy0] > top)) ++sy0;
            while (sy1 >= sy0 && (rowHi[sy1] < bottom || rowLo[sy1] > top)) --sy1;
        }
        if (release || s == samples - 1) {
            // A point out of reach keeps its copied position and takes nothing: only the
            // points that may be in reach are visited.
#if GLOOP_LATTICE_SSE
            const ReachQuad quad(f[s], fingerRadius * fingerRadius, fingerStrength + 1.0f);
#endif
            for (int y = sy0; y <= sy1; ++y) {
                int x = sx0;
#if GLOOP_LATTICE_SSE
                for (; x + 3 <= sx1; x += 4) {
                    const int i = x + y * xmax;
                    int sure, maybe;
                    quad.Test(prev + i, sure, maybe);
                    for (; maybe != 0; maybe &= maybe - 1) {
                        const int l = __builtin_ctz(static_cast<unsigned>(maybe));
                        TouchPoint(*this, release, i + l, prev[i + l], f[s], delta, prev, next);
                    }
                }
#endif
                for (; x <= sx1; ++x) {
                    const int i = x + y * xmax;
                    TouchPoint(*this, release, i, prev[i], f[s], delta, prev, next);
                }
            }
        } else if (fixes) {
            // Marks only, without branches on the reach: the exponent decides all but the
            // few points right at the quarter weight (and NaNs), which take the full test.
            const float r2 = fingerRadius * fingerRadius, sharp = fingerStrength + 1.0f;
            const Vector3 at = f[s];
            // Past sqrt(q) = 1 - 0.37 / sharp + 0.01 the exponent exceeds 1.17, surely out, so
            // marks need only that much of the reach (with the same rounding allowance).
            const float bound = sharp > 0 && std::isfinite(sharp) ? 1.0f - 0.37f / sharp + 0.01f : 1.0f;
            if (window && bound > 0 && bound < 1) {
                const float near = radius * bound * 1.001f + 1e-6f * (std::fabs(xSize) + std::fabs(ySize));
                const float left = at.x - near, right = at.x + near, bottom = at.y - near, top = at.y + near;
                while (sx0 <= sx1 && (colHi[sx0] < left || colLo[sx0] > right)) ++sx0;
                while (sx1 >= sx0 && (colHi[sx1] < left || colLo[sx1] > right)) --sx1;
                while (sy0 <= sy1 && (rowHi[sy0] < bottom || rowLo[sy0] > top)) ++sy0;
                while (sy1 >= sy0 && (rowHi[sy1] < bottom || rowLo[sy1] > top)) --sy1;
            }
            for (int y = sy0; y <= sy1; ++y) {
                int x = sx0;
#if GLOOP_LATTICE_SSE
                const ReachQuad quad(at, r2, sharp);
                for (; x + 3 <= sx1; x += 4) {
                    const int i = x + y * xmax;
                    int sure, maybe;
                    quad.Test(prev + i, sure, maybe);
                    for (int l = 0; l < 4; ++l) {
                        VectorData& d = vecData[i + l];
                        d.isCurrentlyFixed = d.isCurrentlyFixed | (((sure >> l) & 1) != 0);
                    }
                    const int unsure = maybe & ~sure;
                    if (unsure != 0)
                        for (int l = 0; l < 4; ++l)
                            if (((unsure >> l) & 1) && InReach(*this, prev[i + l], at))
                                vecData[i + l].isCurrentlyFixed = true;
                }
#endif
                for (; x <= sx1; ++x) {
                    const int i = x + y * xmax;
                    const float dx = prev[i].x - at.x, dy = prev[i].y - at.y;
                    const float q = (dx * dx + dy * dy) / r2;
                    const float a = -9.0f * ((1.0f - std::sqrt(q)) * sharp - 0.5f);
                    const bool inReach = !(q > 1);
                    VectorData& d = vecData[i];
                    d.isCurrentlyFixed = d.isCurrentlyFixed | (inReach & (a < kSurelyIn));
                    if (inReach & !(a < kSurelyIn) & !(a > kSurelyOut) && InReach(*this, prev[i], at))
                        d.isCurrentlyFixed = true;
                }
            }
        }
    }
}

Vector3 LatticeSlime::HandleTriangleFlip(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2) {
    const float x1 = a1.x, y1 = a1.y, x2 = a2.x, y2 = a2.y;
    const float x3 = b1.x, y3 = b1.y, x4 = b2.x, y4 = b2.y;
    const float d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0) return a2;
    const float a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    const float ix = (a * (x3 - x4) - (x1 - x2) * b) / d;
    const float iy = (a * (y3 - y4) - (y1 - y2) * b) / d;
    bool crosses;
    if (x1 < x2) crosses = x1 <= ix && ix < x2;
    else if (x1 > x2) crosses = x2 < ix && ix <= x1;
    else if (y1 < y2) crosses = y1 <= iy && iy < y2;
    else if (y1 > y2) crosses = y2 < iy && iy <= y1;
    else {
        Log::Error("points are identical. This should never happen");
        return a2;
    }
    if (!crosses) return a2;
    return Vector3(x1 + (ix - x1) * 0.9f, y1 + (iy - y1) * 0.9f, a2.z);
}

void LatticeSlime::StepPhysics() {
    if (!built()) return;
    SwapBuffers();
    const float decay = currentPhysicsSpeed > 1.1f * physicsSpeed ? 0.3f : velocityDecay;
    physicsStrength = currentPhysicsSpeed * currentPhysicsSpeed * currentPhysicsSpeed * currentPhysicsSpeed;
    // The copy of prevPos into newPos and the integration are one pass.
    IntegrateInto(prevPos->data(), newPos->data(), decay);
    ConstraintPass();
}

void LatticeSlime::IntegrateInto(const Vector3* from, Vector3* to, float decay) {
    // Only depth is drawn back toward the rest shape; x and y return through the constraints.
    const float pull = std::min(1.0f, 0.02f * (physicsSpeed * physicsSpeed));
    const float keep = 1 - decay;
    const Vector3* rest = origPos.data();
    VectorData* data = vecData.data();
    const int n = pointCount();
#if GLOOP_LATTICE_SSE
    // The lanes' pass reads records and writes positions and velocities back itself, so the
    // integration fills the records directly.
    if (!plainPass_) {
        Record* rec = records_.data();
        for (int i = 0; i < n; ++i) {
            const Vector3 p = from[i];
            const VectorData& d = data[i];
            if (d.isCurrentlyFixed) {
                rec[i] = Record{p.x, p.y, p.z, 0, 0, 0, 0, 0};
                continue;
            }
            const Vector3 v = d.velocity * keep;
            const float z = Clamp(p.z + (rest[i].z - p.z) * pull + v.z, -6.0f, 6.0f);
            rec[i] = Record{p.x + v.x, p.y + v.y, z, 1, v.x, v.y, v.z, 0};
        }
        rec[n] = Record{};
        return;
    }
#endif
    for (int i = 0; i < n; ++i) {
        const Vector3 p = from[i];
        VectorData& d = data[i];
        if (d.isCurrentlyFixed) {
            d.velocity = Vector3{};
            to[i] = p;
            continue;
        }
        d.velocity = d.velocity * keep;
        const float z = Clamp(p.z + (rest[i].z - p.z) * pull + d.velocity.z, -6.0f, 6.0f);
        to[i] = Vector3(p.x + d.velocity.x, p.y + d.velocity.y, z);
    }
}

void LatticeSlime::ApplyMaterialStretch(int i) {
    Vector3* p = newPos->data();
    VectorData& a = vecData[i];
    const size_t count = a.constraints.size();
    for (size_t c = 0; c < count; ++c) {
        const Constraint& k = a.constraints[c];
        if (!k.isActive) continue;
        const int j = k.i;
        Vector3 d = p[j] - p[i];
        const float m = d.magnitude();
        if (m > 0)
            d = d * (k.strength * physicsStrength * stretchFactor * (1 - k.restDistance * (2 - tightnessFactor) / m));
        else d = Vector3{};
        if (!a.isCurrentlyFixed) {
            a.velocity += d;
            p[i] += d;
        }
        VectorData& b = vecData[j];
        if (!b.isCurrentlyFixed) {
            b.velocity -= d;
            p[j] -= d;
        }
    }
}

#if GLOOP_LATTICE_SSE
namespace {
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
}  // namespace
#endif

#if GLOOP_LATTICE_SSE
// The lanes' pass, one body compiled twice: with SSE encodings, and with the AVX encodings of
// the same instructions (three operands, so no register copies) where the processor has
// them. The arithmetic is the same either way.
struct LatticeLanes {
    static inline __attribute__((always_inline)) void Run(LatticeSlime& s) {
        Vector3* pos = s.newPos->data();
        VectorData* data = s.vecData.data();
        const float strength = s.physicsStrength, stretch = s.stretchFactor, tight = 2 - s.tightnessFactor;
        const size_t groupCount = s.groups_.size() / LatticeSlime::kLanes;
        // Four lanes share a register per coordinate. Square roots, divisions and products are
        // exact per lane, so this is the scalar arithmetic four times at once; points live as
        // records of position and velocity so a lane reads and writes one block per point.
        static_assert(LatticeSlime::kLanes % 4 == 0, "lanes go four to a register");
        const int n = s.pointCount();
        LatticeSlime::Record* rec = s.records_.data();  // filled by the integration
        const __m128 vStrength = _mm_set1_ps(strength), vStretch = _mm_set1_ps(stretch), vTight = _mm_set1_ps(tight);
        const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        static_assert(LatticeSlime::kLanes == 8, "a group is two quads held in registers");
        const __m128 sign = _mm_set1_ps(-0.0f);
        struct Quad {
            __m128 px, py, pz, movable, vx, vy, vz;
        };
        auto load = [&](Quad & q, const int* point) __attribute__((always_inline)) {
            q.px = _mm_load_ps(&rec[point[0]].px), q.py = _mm_load_ps(&rec[point[1]].px);
            q.pz = _mm_load_ps(&rec[point[2]].px), q.movable = _mm_load_ps(&rec[point[3]].px);
            _MM_TRANSPOSE4_PS(q.px, q.py, q.pz, q.movable);
            q.movable = _mm_cmpgt_ps(q.movable, zero);
            q.vx = _mm_load_ps(&rec[point[0]].vx), q.vy = _mm_load_ps(&rec[point[1]].vx);
            q.vz = _mm_load_ps(&rec[point[2]].vx);
            __m128 spare = _mm_load_ps(&rec[point[3]].vx);
            _MM_TRANSPOSE4_PS(q.vx, q.vy, q.vz, spare);
        };
        auto store = [&](const Quad& q, const int* point) __attribute__((always_inline)) {
            __m128 a = q.px, b = q.py, c = q.pz, e = _mm_and_ps(q.movable, one);
            _MM_TRANSPOSE4_PS(a, b, c, e);
            __m128 a2 = q.vx, b2 = q.vy, c2 = q.vz, e2 = zero;
            _MM_TRANSPOSE4_PS(a2, b2, c2, e2);
            _mm_store_ps(&rec[point[0]].px, a), _mm_store_ps(&rec[point[0]].vx, a2);
            _mm_store_ps(&rec[point[1]].px, b), _mm_store_ps(&rec[point[1]].vx, b2);
            _mm_store_ps(&rec[point[2]].px, c), _mm_store_ps(&rec[point[2]].vx, c2);
            _mm_store_ps(&rec[point[3]].px, e), _mm_store_ps(&rec[point[3]].vx, e2);
        };
        // One constraint for each of four lanes. Written out for both quads of a group so that
        // the lanes' positions stay in registers from round to round.
        auto step = [&](Quad & q, const LatticeSlime::QuadSlots& row, LatticeSlime::Pending* pending, int& done)
            __attribute__((always_inline)) {
            const __m128 rest = _mm_load_ps(row.restDistance), st = _mm_load_ps(row.strength);
            const __m128 act = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(row.active)));
            const int j0 = row.j[0], j1 = row.j[1], j2 = row.j[2], j3 = row.j[3];
            __m128 jx = _mm_load_ps(&rec[j0].px), jy = _mm_load_ps(&rec[j1].px);
            __m128 jz = _mm_load_ps(&rec[j2].px), jm = _mm_load_ps(&rec[j3].px);
            _MM_TRANSPOSE4_PS(jx, jy, jz, jm);
            __m128 dx = _mm_sub_ps(jx, q.px), dy = _mm_sub_ps(jy, q.py), dz = _mm_sub_ps(jz, q.pz);
            const __m128 m =
                _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
            const __m128 f = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(st, vStrength), vStretch),
                                        _mm_sub_ps(one, _mm_div_ps(_mm_mul_ps(rest, vTight), m)));
            const __m128 apart = _mm_cmpgt_ps(m, zero);
            dx = _mm_and_ps(apart, _mm_mul_ps(dx, f));
            dy = _mm_and_ps(apart, _mm_mul_ps(dy, f));
            dz = _mm_and_ps(apart, _mm_mul_ps(dz, f));
            // a - (-d) is a + d bit for bit, and a - (+0) leaves a as it is (-0 included), so
            // masking -d keeps fixed and idle lanes unchanged without a blend.
            const __m128 own = _mm_and_ps(q.movable, act);
            const __m128 nx = _mm_and_ps(own, _mm_xor_ps(dx, sign)), ny = _mm_and_ps(own, _mm_xor_ps(dy, sign)),
                         nz = _mm_and_ps(own, _mm_xor_ps(dz, sign));
            q.px = _mm_sub_ps(q.px, nx);
            q.py = _mm_sub_ps(q.py, ny);
            q.pz = _mm_sub_ps(q.pz, nz);
            q.vx = _mm_sub_ps(q.vx, nx);
            q.vy = _mm_sub_ps(q.vy, ny);
            q.vz = _mm_sub_ps(q.vz, nz);
            // The other ends are written when the group is done: no lane of the group reads them
            // again, and gathers that never wait on this group's stores can run ahead while its
            // chains finish. Only ends that may move get an entry, already in the shape of both
            // halves of their record: (dx, dy, dz, +0).
            const __m128 moves = _mm_cmpgt_ps(jm, zero);
            __m128 d0 = dx, d1 = dy, d2 = dz, d3 = zero;
            _MM_TRANSPOSE4_PS(d0, d1, d2, d3);
            const int live = _mm_movemask_ps(_mm_and_ps(act, moves));
            pending[done].j = j0;
            _mm_store_ps(pending[done].d, d0);
            done += live & 1;
            pending[done].j = j1;
            _mm_store_ps(pending[done].d, d1);
            done += (live >> 1) & 1;
            pending[done].j = j2;
            _mm_store_ps(pending[done].d, d2);
            done += (live >> 2) & 1;
            pending[done].j = j3;
            _mm_store_ps(pending[done].d, d3);
            done += (live >> 3) & 1;
        };
        for (size_t g = 0; g < groupCount; ++g) {
            const int* lane = &s.groups_[g * LatticeSlime::kLanes];
            int point[LatticeSlime::kLanes];
            for (int l = 0; l < LatticeSlime::kLanes; ++l) point[l] = lane[l] < 0 ? n : lane[l];
            Quad q0, q1;
            load(q0, point);
            load(q1, point + 4);
            const int rounds = s.groupRounds_[g];
            const LatticeSlime::QuadSlots* stream = s.stream_.data() + s.streamStart_[g];
            LatticeSlime::Pending* pending = s.pending_.data();
            int done = 0;
            for (int k = 0; k < rounds; ++k) {
                // The two quads are independent: their chains overlap in the CPU.
                step(q0, stream[2 * k], pending, done);
                step(q1, stream[2 * k + 1], pending, done);
            }
            // (px, py, pz, movable) and (vx, vy, vz, unused) both less (dx, dy, dz, 0).
            for (int e = 0; e < done; ++e) {
                LatticeSlime::Record& r = rec[pending[e].j];
                const __m128 d = _mm_load_ps(pending[e].d);
                _mm_store_ps(&r.px, _mm_sub_ps(_mm_load_ps(&r.px), d));
                _mm_store_ps(&r.vx, _mm_sub_ps(_mm_load_ps(&r.vx), d));
            }
            store(q0, point);
            store(q1, point + 4);
        }
        for (int i = 0; i < n; ++i) {
            const LatticeSlime::Record& r = rec[i];
            pos[i] = Vector3(r.px, r.py, r.pz);
            data[i].velocity = Vector3(r.vx, r.vy, r.vz);
        }
    }
    static void Sse(LatticeSlime& s) { Run(s); }
    __attribute__((target("avx"))) static void Avx(LatticeSlime& s) { Run(s); }
};
#endif

void LatticeSlime::ConstraintPass() {
    if (plainPass_) {
        for (int a = 0; a < ymax; ++a) {
            const int y = ymid - a >= 0 ? ymid - a : a;
            for (int b = 0; b < xmax; ++b) ApplyMaterialStretch(vi(xmid - b >= 0 ? xmid - b : b, y));
        }
        return;
    }
    // The arithmetic of ApplyMaterialStretch, point by point in the centre-out order, but a
    // group's lanes advance one constraint each in turn: their dependency chains are
    // independent, so the square root and division of one lane hide behind the others'.
#if GLOOP_LATTICE_SSE
    // Four lanes share a register per coordinate. Square roots, divisions and products are
    // exact per lane, so this is the scalar arithmetic four times at once.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) LatticeLanes::Avx(*this);
    else LatticeLanes::Sse(*this);
#else
    Vector3* pos = newPos->data();
    VectorData* data = vecData.data();
    const float strength = physicsStrength, stretch = stretchFactor, tight = 2 - tightnessFactor;
    const size_t groupCount = groups_.size() / kLanes;
    const Slot* slots = slots_.data();
    const int* start = conStart_.data();
    for (size_t g = 0; g < groupCount; ++g) {
        const int* lane = &groups_[g * kLanes];
        Vector3 p[kLanes], v[kLanes];
        int begin[kLanes], count[kLanes];
        bool fixed[kLanes];
        int rounds = 0;
        for (int l = 0; l < kLanes; ++l) {
            const int i = lane[l];
            if (i < 0) {
                count[l] = 0;
                begin[l] = 0;
                fixed[l] = true;
                continue;
            }
            p[l] = pos[i];
            v[l] = data[i].velocity;
            fixed[l] = data[i].isCurrentlyFixed;
            begin[l] = start[i];
            count[l] = start[i + 1] - start[i];
            rounds = std::max(rounds, count[l]);
        }
        for (int k = 0; k < rounds; ++k) {
            for (int l = 0; l < kLanes; ++l) {
                if (k >= count[l]) continue;
                const Slot& s = slots[begin[l] + k];
                Vector3 d = pos[s.j] - p[l];
                const float m = d.magnitude();
                if (m > 0) d = d * (s.strength * strength * stretch * (1 - s.restDistance * tight / m));
                else d = Vector3{};
                if (!fixed[l]) {
                    v[l] += d;
                    p[l] += d;
                }
                VectorData& other = data[s.j];
                if (!other.isCurrentlyFixed) {
                    other.velocity -= d;
                    pos[s.j] -= d;
                }
            }
        }
        for (int l = 0; l < kLanes; ++l) {
            const int i = lane[l];
            if (i < 0) continue;
            pos[i] = p[l];
            data[i].velocity = v[l];
        }
    }
#endif
}

void LatticeSlime::EasePhysicsSpeed(float dt) {
    // Keeps 80 % of the gap per frame at the reference rate of 60 fps, at any frame rate.
    const float f = GameUtils::LerpTimeFactor(0.8f, -1.0f, dt);
    currentPhysicsSpeed = physicsSpeed + (currentPhysicsSpeed - physicsSpeed) * f;
}

void LatticeSlime::ComputeNormals() {
    if (!built()) return;
    // Same sums as a loop over the triangle list that adds each face's cross product to its
    // three corners: a vertex collects its (up to) six faces in triangle order.
    const Vector3* p = newPos->data();
    const int cw = xmax - 1, ch = ymax - 1, cells = cw * ch;
    float* fx = faceNormals_.data();  // lower faces x, y, z, then upper faces x, y, z
    float *fy = fx + cells, *fz = fy + cells, *gx = fz + cells, *gy = gx + cells, *gz = gy + cells;
    auto face = [&](int k, int j) {
        const int a = k + j * xmax, c = k + j * cw;
        const Vector3 v0 = p[a], v1 = p[a + xmax], v2 = p[a + xmax + 1], v3 = p[a + 1];
        const Vector3 lower = Vector3::Cross(v1 - v0, v2 - v0), upper = Vector3::Cross(v3 - v2, v0 - v2);
        fx[c] = lower.x, fy[c] = lower.y, fz[c] = lower.z;
        gx[c] = upper.x, gy[c] = upper.y, gz[c] = upper.z;
    };
#if GLOOP_LATTICE_SSE
    // Positions split into x, y and z rows once, then four cells' faces at a time.
    const int n = pointCount();
    float* X = soa_.data();
    float *Y = X + n, *Z = Y + n;
    int i = 0;
    for (; i + 3 < n; i += 4) {
        const float* f = &p[i].x;
        const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
        _mm_storeu_ps(X + i, _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 3, 0)),
                                            _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeu_ps(Y + i, _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                            _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(Z + i, _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                            _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    for (; i < n; ++i) X[i] = p[i].x, Y[i] = p[i].y, Z[i] = p[i].z;
    auto cross = [](__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz, float* ox, float* oy, float* oz) {
        _mm_storeu_ps(ox, _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by)));
        _mm_storeu_ps(oy, _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz)));
        _mm_storeu_ps(oz, _mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx)));
    };
    for (int j = 0; j < ch; ++j) {
        int k = 0;
        for (; k + 3 < cw; k += 4) {
            const int a = k + j * xmax, c = k + j * cw;
            const __m128 x0 = _mm_loadu_ps(X + a), y0 = _mm_loadu_ps(Y + a), z0 = _mm_loadu_ps(Z + a);
            const __m128 x1 = _mm_loadu_ps(X + a + xmax), y1 = _mm_loadu_ps(Y + a + xmax),
                         z1 = _mm_loadu_ps(Z + a + xmax);
            const __m128 x2 = _mm_loadu_ps(X + a + xmax + 1), y2 = _mm_loadu_ps(Y + a + xmax + 1),
                         z2 = _mm_loadu_ps(Z + a + xmax + 1);
            const __m128 x3 = _mm_loadu_ps(X + a + 1), y3 = _mm_loadu_ps(Y + a + 1), z3 = _mm_loadu_ps(Z + a + 1);
            cross(_mm_sub_ps(x1, x0), _mm_sub_ps(y1, y0), _mm_sub_ps(z1, z0), _mm_sub_ps(x2, x0), _mm_sub_ps(y2, y0),
                  _mm_sub_ps(z2, z0), fx + c, fy + c, fz + c);
            cross(_mm_sub_ps(x3, x2), _mm_sub_ps(y3, y2), _mm_sub_ps(z3, z2), _mm_sub_ps(x0, x2), _mm_sub_ps(y0, y2),
                  _mm_sub_ps(z0, z2), gx + c, gy + c, gz + c);
        }
        for (; k < cw; ++k) face(k, j);
    }
#else
    for (int j = 0; j < ch; ++j)
        for (int k = 0; k < cw; ++k) face(k, j);
#endif
    auto finish = [](Vector3 sum) {
        sum = sum.normalized();
        if (sum.z > 0) {
            sum.z = -sum.z;
            sum = sum.normalized();
        }
        return sum;
    };
    auto vertex = [&](int x, int y) {
        Vector3 total{};
        if (x > 0 && y > 0) {
            const int c = (x - 1) + (y - 1) * cw;
            total += Vector3(fx[c], fy[c], fz[c]);
            total += Vector3(gx[c], gy[c], gz[c]);
        }
        if (x < cw && y > 0) {
            const int c = x + (y - 1) * cw;
            total += Vector3(fx[c], fy[c], fz[c]);
        }
        if (x > 0 && y < ch) {
            const int c = (x - 1) + y * cw;
            total += Vector3(gx[c], gy[c], gz[c]);
        }
        if (x < cw && y < ch) {
            const int c = x + y * cw;
            total += Vector3(fx[c], fy[c], fz[c]);
            total += Vector3(gx[c], gy[c], gz[c]);
        }
        normals[x + y * xmax] = finish(total);
    };
    for (int y = 0; y <= ch; ++y) {
        int x = 0;
        if (y > 0 && y < ch) {
            vertex(0, y);
            x = 1;
#if GLOOP_LATTICE_SSE
            // Interior vertices four at a time: the faces of neighbouring vertices lie side by
            // side, and every lane does the scalar sums and normalisation exactly.
            const __m128 tiny = _mm_set1_ps(1e-5f), zero = _mm_setzero_ps();
            auto sum = [&](const float* f, const float* g, int dl, int dn, int lt, int at) {
                __m128 total = zero;
                total = _mm_add_ps(total, _mm_loadu_ps(f + dl));
                total = _mm_add_ps(total, _mm_loadu_ps(g + dl));
                total = _mm_add_ps(total, _mm_loadu_ps(f + dn));
                total = _mm_add_ps(total, _mm_loadu_ps(g + lt));
                total = _mm_add_ps(total, _mm_loadu_ps(f + at));
                return _mm_add_ps(total, _mm_loadu_ps(g + at));
            };
            auto normalise = [&](__m128& a, __m128& b, __m128& c) {
                const __m128 m =
                    _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)), _mm_mul_ps(c, c)));
                const __m128 big = _mm_cmpgt_ps(m, tiny);
                a = _mm_and_ps(big, _mm_div_ps(a, m));
                b = _mm_and_ps(big, _mm_div_ps(b, m));
                c = _mm_and_ps(big, _mm_div_ps(c, m));
            };
            auto quad = [&](int qx) __attribute__((always_inline)) {
                const int dl = (qx - 1) + (y - 1) * cw, dn = qx + (y - 1) * cw, lt = (qx - 1) + y * cw,
                          at = qx + y * cw;
                __m128 nx = sum(fx, gx, dl, dn, lt, at), ny = sum(fy, gy, dl, dn, lt, at),
                       nz = sum(fz, gz, dl, dn, lt, at);
                normalise(nx, ny, nz);
                // Normals that face away (rare: a folded sheet) get z negated by its sign bit,
                // as the scalar -z does, and are normalised again.
                const __m128 flip = _mm_cmpgt_ps(nz, zero);
                if (_mm_movemask_ps(flip) != 0) {
                    __m128 mx = nx, my = ny, mz = _mm_xor_ps(nz, _mm_set1_ps(-0.0f));
                    normalise(mx, my, mz);
                    nx = Select(flip, mx, nx);
                    ny = Select(flip, my, ny);
                    nz = Select(flip, mz, nz);
                }
                // Back to x y z triples: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
                const __m128 xyLo = _mm_unpacklo_ps(nx, ny), xyHi = _mm_unpackhi_ps(nx, ny);
                const __m128 zx01 = _mm_shuffle_ps(nz, nx, _MM_SHUFFLE(1, 1, 0, 0));
                const __m128 yz11 = _mm_shuffle_ps(ny, nz, _MM_SHUFFLE(1, 1, 1, 1));
                const __m128 zx23 = _mm_shuffle_ps(nz, nx, _MM_SHUFFLE(3, 3, 2, 2));
                const __m128 yz33 = _mm_shuffle_ps(ny, nz, _MM_SHUFFLE(3, 3, 3, 3));
                float* out = &normals[qx + y * xmax].x;
                _mm_storeu_ps(out, _mm_shuffle_ps(xyLo, zx01, _MM_SHUFFLE(2, 0, 1, 0)));
                _mm_storeu_ps(out + 4, _mm_shuffle_ps(yz11, xyHi, _MM_SHUFFLE(1, 0, 2, 0)));
                _mm_storeu_ps(out + 8, _mm_shuffle_ps(zx23, yz33, _MM_SHUFFLE(2, 0, 2, 0)));
            };
            // The last four interior vertices overlap the previous four where the row does not
            // divide evenly: writing a normal twice gives the same bits.
            if (cw >= 5) {
                for (; x + 3 < cw; x += 4) quad(x);
                if (x < cw) quad(cw - 4);
                x = cw;
            }
#endif
        }
        for (; x <= cw; ++x) vertex(x, y);
    }
}

bool LatticeSlime::UpdateRefractionUvs() {
    if (!built()) return false;
    if (refractionLevel == 0 && !isRefractionChanged) return false;
    const Vector3* p = newPos->data();
    for (int y = 0; y < ymax; ++y)
        for (int x = 0; x < xmax; ++x) {
            const int i = x + y * xmax;
            const float cx = x != 0 ? (p[i].z - p[i - 1].z) * refractionLevel : 0.0f;
            const float cy = y != 0 ? (p[i].z - p[i - xmax].z) * refractionLevel : 0.0f;
            uvs[i] = Vector2((p[i].x + xSize * 0.5f) / xSize - cx, (p[i].y + ySize * 0.5f) / ySize - cy);
        }
    isRefractionChanged = refractionLevel != 0;
    return true;
}

std::vector<Vector3> LatticeSlime::GetPixelHSVs(const std::vector<Color>& pixels) {
    std::vector<Vector3> hsv(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) Color::RGBToHSV(pixels[i], hsv[i].x, hsv[i].y, hsv[i].z);
    return hsv;
}

float LatticeSlime::GetAverageHue(const std::vector<Color>& pixels) {
    if (pixels.empty()) return 0;
    float r = 0, g = 0, b = 0;
    for (const Color& c : pixels) {
        r += c.r;
        g += c.g;
        b += c.b;
    }
    const float n = static_cast<float>(pixels.size());
    float h, s, v;
    Color::RGBToHSV(Color(r / n, g / n, b / n, 1), h, s, v);
    return h;
}

bool LatticeSlime::ChangeArrayHueSaturation(std::vector<Color>& pixels, float hue, float saturation,
                                            float value) const {
    if (pixels.size() != defaultHSVs.size()) {
        Log::Error("pixels array size differs from defaultHSVs (" + std::to_string(pixels.size()) +
                   " != " + std::to_string(defaultHSVs.size()) + ")");
        return false;
    }
    // Every pixel turns by the same amount, which moves the average hue onto the target and
    // keeps each pixel's own variation; results always start from the loaded table.
    float shift = hue - defaultTextureHue;
    if (shift > 1) shift -= 1;
    else if (shift < 0) shift += 1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        float h = defaultHSVs[i].x, s = defaultHSVs[i].y, v = defaultHSVs[i].z;
        if (hue != -1) h = std::fmod(shift + h, 1.0f);
        if (saturation != 0) s = Clamp01(s + saturation);
        if (value != 0) v = Clamp01(v + value);
        Color c = Color::HSVToRGB(h, s, v);
        c.a = 1;
        pixels[i] = c;
    }
    return true;
}

float LatticeSlime::CentreDepth() const {
    if (!built()) return 0;
    const int c = vi(xmid, ymid);
    return (*newPos)[c].z - origPos[c].z;
}

float LatticeSlime::MaxDepth() const {
    if (!built()) return 0;
    float best = -INFINITY;
    for (int i = 0; i < pointCount(); ++i) best = std::max(best, (*newPos)[i].z - origPos[i].z);
    return best;
}

float LatticeSlime::BorderMaxOffset() const {
    if (!built()) return 0;
    float best = 0;
    for (int i = 0; i < pointCount(); ++i)
        if (vecData[i].isPermanentlyFixed) best = std::max(best, Vector3::Distance((*newPos)[i], origPos[i]));
    return best;
}

float LatticeSlime::MeanPointSpeed() const {
    double sum = 0;
    int count = 0;
    for (const VectorData& d : vecData) {
        if (d.isCurrentlyFixed) continue;
        sum += d.velocity.magnitude();
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

int LatticeSlime::FixedCount() const {
    int n = 0;
    for (const VectorData& d : vecData) n += d.isCurrentlyFixed ? 1 : 0;
    return n;
}

}  // namespace gloop
