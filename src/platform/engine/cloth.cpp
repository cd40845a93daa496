// The cloth stage: a smoothed pose, a damped pull toward it, edge, bend and fold constraints,
// and the per-vertex limits around the skinned pose.
//
// The per-vertex work runs four floats wide (platform/engine/float4.h): the passes that
// gather neighbours by index take a vertex as one (x, y, z, 0) quad, the straight passes take
// four vertices at a time as x, y and z lanes. Every lane does the IEEE operations of the
// plain three-float code in the same order, so the results are the same bits on SSE,
// WebAssembly SIMD and plain floats.
#include "platform/engine/cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/engine/float4.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

namespace {

using simd::Float4;

GLOOP_F4 Float4 At(const float* quads, int i) { return simd::LoadUnaligned(quads + 4 * static_cast<size_t>(i)); }
GLOOP_F4 void Put(float* quads, int i, Float4 v) { simd::StoreUnaligned(quads + 4 * static_cast<size_t>(i), v); }

/// Four vertices' quads as x, y and z lanes.
GLOOP_F4 void LoadLanes(const float* quads, Float4& x, Float4& y, Float4& z) {
    x = simd::LoadUnaligned(quads);
    y = simd::LoadUnaligned(quads + 4);
    z = simd::LoadUnaligned(quads + 8);
    Float4 w = simd::LoadUnaligned(quads + 12);
    simd::Transpose(x, y, z, w);
}
GLOOP_F4 void StoreLanes(float* quads, Float4 x, Float4 y, Float4 z) {
    Float4 w = simd::Zero();
    simd::Transpose(x, y, z, w);
    simd::StoreUnaligned(quads, x);
    simd::StoreUnaligned(quads + 4, y);
    simd::StoreUnaligned(quads + 8, z);
    simd::StoreUnaligned(quads + 12, w);
}
/// x + y + z of a quad, added in that order as Vector3's dot product does.
GLOOP_F4 float Sum3(Float4 p) { return simd::Lane<0>(p) + simd::Lane<1>(p) + simd::Lane<2>(p); }

void ToQuads(const std::vector<Vector3>& v, std::vector<float>& quads, size_t padded) {
    quads.assign(4 * padded, 0.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        quads[4 * i] = v[i].x;
        quads[4 * i + 1] = v[i].y;
        quads[4 * i + 2] = v[i].z;
    }
}

/// Lane masks as one byte (0 or 1) a vertex.
GLOOP_F4 void PutMarks(uint8_t* marks, Float4 mask) {
    const int bits = simd::MoveMask(mask);
    marks[0] = static_cast<uint8_t>(bits & 1);
    marks[1] = static_cast<uint8_t>((bits >> 1) & 1);
    marks[2] = static_cast<uint8_t>((bits >> 2) & 1);
    marks[3] = static_cast<uint8_t>((bits >> 3) & 1);
}

/// The indices below `count` whose test holds, in order, without a branch a candidate.
template <typename Test>
void Collect(std::vector<int>& out, size_t count, Test test) {
    out.resize(count);
    size_t k = 0;
    for (size_t i = 0; i < count; ++i) {
        out[k] = static_cast<int>(i);
        k += test(i) ? 1 : 0;
    }
    out.resize(k);
}

}  // namespace

void Cloth::OnEnable() {
    // A re-enabled cloth starts again from the skinned pose, not from where it stopped.
    vertices.clear();
}

bool Cloth::Prepare(const std::shared_ptr<Mesh>& shared) {
    const Mesh& mesh = *shared;
    const size_t n = mesh.vertices.size();
    if (source_.lock() == shared && rest_.size() == n) return false;
    // A new mesh (or a resized one): its present shape is the rest shape.
    source_ = shared;
    rest_ = mesh.vertices;
    padded_ = (n + 3) & ~static_cast<size_t>(3);
    std::vector<Vector3> normals(n);
    AccumulateFaceNormals(mesh, rest_, normals);
    restNormal_.Reset(padded_);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 u = normals[i].normalized();
        restNormal_.x[i] = u.x;
        restNormal_.y[i] = u.y;
        restNormal_.z[i] = u.z;
    }

    std::vector<std::pair<int, int>> edges;
    folds_.clear();
    auto addList = [&](const std::vector<int>& tris) {
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const int a = tris[t], b = tris[t + 1], c = tris[t + 2];
            if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(std::max({a, b, c})) >= n) continue;
            for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
                if (p != q) edges.emplace_back(std::min(p, q), std::max(p, q));
            const Vector3 face = Vector3::Cross(rest_[b] - rest_[a], rest_[c] - rest_[a]);
            const float twiceArea = face.magnitude();
            if (!(twiceArea > 1e-12f)) continue;
            folds_.push_back({a, b, c, face * (1.0f / twiceArea), 0.5f * twiceArea * kMinAreaShare});
        }
    };
    addList(mesh.triangles);
    for (const auto& sub : mesh.subMeshes) addList(sub);
    // Triangles by their lowest vertex, so a pass walks the positions in order.
    std::stable_sort(folds_.begin(), folds_.end(), [](const FoldTriangle& p, const FoldTriangle& q) {
        return std::min({p.a, p.b, p.c}) < std::min({q.a, q.b, q.c});
    });
    // Ascending order, so the relaxation visits edges the same way every run.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const size_t m = edges.size();
    edgeCount_ = m;
    const size_t m4 = (m + 3) & ~static_cast<size_t>(3);
    edgeA_.assign(m4, 0);
    edgeB_.assign(m4, 0);
    edgeLength_.resize(m);
    edgeInvLength2_.assign(m4, 0.0f);
    std::vector<int> degree(n, 0);
    for (size_t e = 0; e < m; ++e) {
        edgeA_[e] = edges[e].first;
        edgeB_[e] = edges[e].second;
        edgeLength_[e] = Vector3::Distance(rest_[edges[e].first], rest_[edges[e].second]);
        edgeInvLength2_[e] = 1.0f / std::max(edgeLength_[e] * edgeLength_[e], 1e-12f);
        ++degree[edges[e].first];
        ++degree[edges[e].second];
    }
    ringStart_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) ringStart_[i + 1] = ringStart_[i] + degree[i];
    ringIndex_.assign(ringStart_[n], 0);
    ringEdge_.assign(ringStart_[n], 0);
    std::vector<int> fill(ringStart_.begin(), ringStart_.end() - 1);
    for (size_t e = 0; e < m; ++e) {
        const auto [a, b] = edges[e];
        ringEdge_[fill[a]] = static_cast<int>(e);
        ringIndex_[fill[a]++] = b;
        ringEdge_[fill[b]] = static_cast<int>(e);
        ringIndex_[fill[b]++] = a;
    }
    ringWeight_.resize(n);
    std::vector<Vector3> restMean(n);
    for (size_t i = 0; i < n; ++i) {
        ringWeight_[i] = degree[i] > 0 ? 1.0f / static_cast<float>(degree[i]) : 0.0f;
        for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) restMean[i] += rest_[ringIndex_[j]];
        restMean[i] = restMean[i] * ringWeight_[i];
    }
    ToQuads(rest_, rest4_, padded_);
    ToQuads(restMean, restMean4_, padded_);
    gridCellPrepared_ = -1;  // the grid follows the rest shape
    return true;
}

void Cloth::PrepareGrid() {
    gridCellPrepared_ = smoothingCell;
    gridCell_.clear();
    const size_t n = rest_.size();
    if (!(smoothingCell > 0) || n == 0) return;
    float x0 = rest_[0].x, x1 = x0, y0 = rest_[0].y, y1 = y0;
    for (const Vector3& r : rest_) {
        x0 = std::min(x0, r.x);
        x1 = std::max(x1, r.x);
        y0 = std::min(y0, r.y);
        y1 = std::max(y1, r.y);
    }
    // A cell of margin all round, so every vertex has four corners inside the grid; at
    // least a thousandth of the surface's extent, so a tiny cell cannot ask for a huge grid.
    const float cell = std::max(smoothingCell, 1e-3f * std::max({x1 - x0, y1 - y0, 1e-6f}));
    const float ox = x0 - cell, oy = y0 - cell;
    gridW_ = static_cast<int>(std::ceil((x1 - x0) / cell)) + 3;
    gridH_ = static_cast<int>(std::ceil((y1 - y0) / cell)) + 3;
    gridCell_.resize(n);
    gridFx_.resize(n);
    gridFy_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const float gx = (rest_[i].x - ox) / cell, gy = (rest_[i].y - oy) / cell;
        const int cx = std::clamp(static_cast<int>(gx), 0, gridW_ - 2);
        const int cy = std::clamp(static_cast<int>(gy), 0, gridH_ - 2);
        gridCell_[i] = cy * gridW_ + cx;
        gridFx_[i] = std::clamp(gx - static_cast<float>(cx), 0.0f, 1.0f);
        gridFy_[i] = std::clamp(gy - static_cast<float>(cy), 0.0f, 1.0f);
    }
}

void Cloth::Simulate(float dt) {
    if (!isActiveAndEnabled()) return;
    const auto* smr = GetComponent<SkinnedMeshRenderer>();
    if (!smr || !smr->sharedMesh) return;
    const std::vector<Vector3>& skinned = smr->sharedMesh->vertices;
    const size_t n = skinned.size();
    const bool rebuilt = Prepare(smr->sharedMesh);
    const size_t n4 = padded_;
    ToQuads(skinned, skin4_, n4);
    if (rebuilt || vertices.size() != n) {
        // First frame, a rebuilt mesh or a re-enabled cloth: start on the skinned pose, still.
        vertices = skinned;
        velocity_.Reset(n4);
        lastSkinned_.Reset(n4);
        for (size_t i = 0; i < n; ++i) {
            lastSkinned_.x[i] = skinned[i].x;
            lastSkinned_.y[i] = skinned[i].y;
            lastSkinned_.z[i] = skinned[i].z;
        }
        lastGoalValid_ = false;
        carried_ = 0;
        return;
    }
    // Limits as this frame's coefficients give them. Vertices without a coefficient are
    // treated as pinned: the safe reading of a list that is shorter than the mesh.
    maxDistance_.assign(n4, 0.0f);
    sink_.assign(n4, 0.0f);
    freeMask_.assign(n4, 0);
    free_.resize(n);
    const size_t withCoefficients = std::min(n, coefficients.size());
    for (size_t i = 0; i < n; ++i) {
        const float m = i < withCoefficients ? coefficients[i].maxDistance : 0.0f;
        free_[i] = m > 0 ? 1 : 0;  // also false for NaN
        freeMask_[i] = free_[i] ? -1 : 0;
        maxDistance_[i] = free_[i] ? m : 0.0f;
        const float s = i < withCoefficients ? coefficients[i].collisionSphereDistance : 0.0f;
        sink_[i] = s > 0 ? s : 0.0f;
    }
    ToQuads(vertices, x4_, n4);
    skinned_.Reset(n4);
    for (size_t i = 0; i < n4; i += 4) {
        Float4 x, y, z;
        LoadLanes(&skin4_[4 * i], x, y, z);
        simd::StoreUnaligned(&skinned_.x[i], x);
        simd::StoreUnaligned(&skinned_.y[i], y);
        simd::StoreUnaligned(&skinned_.z[i], z);
    }

    // Fixed sub-steps. The pose is interpolated across the frame, so a fast finger does not
    // arrive in one jump at the first sub-step; a frame longer than maxSubSteps drops the rest.
    const float h = subStep > 1e-4f ? subStep : 1e-4f;
    carried_ += dt > 0 ? dt : 0.0f;
    int steps = static_cast<int>(carried_ / h + 1e-3f);  // 1/60 s is two 1/120 s steps, not 1.99
    if (steps > maxSubSteps) {
        steps = std::max(maxSubSteps, 0);
        carried_ = 0;
    } else {
        carried_ = std::max(0.0f, carried_ - static_cast<float>(steps) * h);
    }
    MeasureStrain();
    MarkWild();
    SmoothPose();
    if (!lastGoalValid_) lastGoal_ = goal_;
    MarkBusy();
    for (int s = 0; s < steps; ++s) SubStep(static_cast<float>(s + 1) / static_cast<float>(steps), h);
    // Whatever the time step, the frame ends inside the limits of this frame's pose.
    KeepWithinLimits(1.0f, 0.0f);
    for (size_t i = 0; i < n; ++i) vertices[i] = {x4_[4 * i], x4_[4 * i + 1], x4_[4 * i + 2]};
    lastSkinned_.swap(skinned_);
    lastGoal_.swap(goal_);
    lastGoalValid_ = true;
}

void Cloth::MeasureStrain() {
    // How far each vertex's edges are squeezed or stretched in the pose, as the larger of
    // (length / rest)² - 1 and its inverse, over the vertex's edges: four edges at a time,
    // then each vertex takes the largest of its ring's.
    const size_t n = rest_.size();
    const size_t m4 = edgeA_.size();
    edgeStrain_.resize(m4);
    const float* s = skin4_.data();
    float* strain = reinterpret_cast<float*>(edgeStrain_.data());
    const Float4 one = simd::Splat(1.0f), tiny = simd::Splat(1e-6f);
    for (size_t e = 0; e < m4; e += 4) {
        Float4 d0 = At(s, edgeB_[e]) - At(s, edgeA_[e]);
        Float4 d1 = At(s, edgeB_[e + 1]) - At(s, edgeA_[e + 1]);
        Float4 d2 = At(s, edgeB_[e + 2]) - At(s, edgeA_[e + 2]);
        Float4 d3 = At(s, edgeB_[e + 3]) - At(s, edgeA_[e + 3]);
        simd::Transpose(d0, d1, d2, d3);  // now the four edges' x, y and z
        const Float4 ratio2 = (d0 * d0 + d1 * d1 + d2 * d2) * simd::LoadUnaligned(&edgeInvLength2_[e]);
        // std::max(ratio2 - 1, 1 / (ratio2 + 1e-6) - 1), down to which one a NaN gives.
        const Float4 q = simd::Max(one / (ratio2 + tiny) - one, ratio2 - one);
        // A NaN (a broken pose) counts as no strain, as a float max from 0 would skip it.
        simd::StoreUnaligned(strain + e, q & simd::Ordered(q, q));
    }
    // The largest of each ring's from 0, taken on the bits: for floats that are not NaN the
    // order of the signed integers is that of the values (negatives come out below 0), and an
    // integer max is quicker in the browser than a float one.
    strain_.assign(padded_, 0.0f);
    const int32_t* bits = edgeStrain_.data();
    for (size_t i = 0; i < n; ++i) {
        int32_t most = 0;
        for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) most = std::max(most, bits[ringEdge_[j]]);
        std::memcpy(&strain_[i], &most, sizeof most);
    }
}

// The constraints and the finer smoothing run only where they can have work. Edges can
// leave their band and triangles fold only where the pose itself is out of shape ("wild"),
// so those run two rings around such vertices, and so do the pose's neighbour passes. Bends
// also run where a vertex is still away from its goal or moving ("busy"), a ring out.
// Elsewhere the goal is the pose itself, already smooth and unfolded, which the pull alone
// follows; at rest nothing at all is relaxed.

void Cloth::Grow(std::vector<uint8_t>& mark, uint8_t from) const {
    const size_t n = rest_.size();
    for (size_t i = 0; i < n; ++i) {
        if (mark[i] != from) continue;
        for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) {
            const int k = ringIndex_[j];
            if (!mark[k] && free_[k]) mark[k] = from + 1;
        }
    }
}

void Cloth::MarkWild() {
    const size_t n = rest_.size();
    wild_.resize(padded_);
    const Float4 calm = simd::Splat(kCalmStrain);
    int any = 0;
    for (size_t i = 0; i < padded_; i += 4) {
        const Float4 wild = simd::LoadMask(&freeMask_[i]) & simd::Greater(simd::LoadUnaligned(&strain_[i]), calm);
        any |= simd::MoveMask(wild);
        PutMarks(&wild_[i], wild);
    }
    wildVertices_.clear();
    activeEdges_.clear();
    activeTriangles_.clear();
    if (!any) return;
    Grow(wild_, 1);
    Grow(wild_, 2);
    const uint8_t* w = wild_.data();
    Collect(wildVertices_, n, [&](size_t i) { return w[i] != 0; });
    Collect(activeEdges_, edgeCount_, [&](size_t e) { return (w[edgeA_[e]] | w[edgeB_[e]]) != 0; });
    Collect(activeTriangles_, folds_.size(),
            [&](size_t t) { return (w[folds_[t].a] | w[folds_[t].b] | w[folds_[t].c]) != 0; });
}

void Cloth::MarkBusy() {
    const size_t n = rest_.size();
    busy_.resize(padded_);
    const Float4 settled = simd::Splat(kSettled * kSettled), still = simd::Splat(kStill * kStill);
    for (size_t i = 0; i < padded_; i += 4) {
        Float4 x, y, z;
        LoadLanes(&x4_[4 * i], x, y, z);
        const Float4 dx = x - simd::LoadUnaligned(&goal_.x[i]), dy = y - simd::LoadUnaligned(&goal_.y[i]),
                     dz = z - simd::LoadUnaligned(&goal_.z[i]);
        const Float4 vx = simd::LoadUnaligned(&velocity_.x[i]), vy = simd::LoadUnaligned(&velocity_.y[i]),
                     vz = simd::LoadUnaligned(&velocity_.z[i]);
        const Float4 busy = simd::LoadMask(&freeMask_[i]) & (simd::Greater(dx * dx + dy * dy + dz * dz, settled) |
                                                             simd::Greater(vx * vx + vy * vy + vz * vz, still));
        PutMarks(&busy_[i], busy);
    }
    Grow(busy_, 1);
    const uint8_t *b = busy_.data(), *w = wild_.data();
    Collect(activeVertices_, n, [&](size_t i) { return (b[i] | w[i]) != 0; });
}

void Cloth::SmoothPose() {
    // Works on offsets from rest: the rest shape's own curvature is not smoothed away, and a
    // pose at rest gives exactly the rest shape.
    const size_t n = rest_.size();
    offset4_.resize(4 * padded_);
    float* out = offset4_.data();
    for (size_t i = 0; i < 4 * padded_; i += 4)
        simd::StoreUnaligned(out + i, simd::LoadUnaligned(&skin4_[i]) - simd::LoadUnaligned(&rest4_[i]));
    if (smoothingCell != gridCellPrepared_) PrepareGrid();
    if (!gridCell_.empty() && !wildVertices_.empty()) {
        // The broad shape: offsets splatted into the grid's corners, blurred twice with a
        // 1-2-1 kernel, read back bilinearly; the finer rest is kept at `detail`. Where the
        // fingers crowd vertices together or pull neighbours apart, the fine part is mostly
        // noise of the capture rule, and the broad part is what the slime does.
        const size_t cells = static_cast<size_t>(gridW_) * gridH_;
        gridSum_.assign(4 * cells, 0.0f);
        gridWeight_.assign(cells, 0.0f);
        float* sum4 = gridSum_.data();
        const int w = gridW_;
        for (size_t i = 0; i < n; ++i) {
            const int c = gridCell_[i];
            const float fx = gridFx_[i], fy = gridFy_[i], k = free_[i] ? 1.0f : kPinnedWeight;
            const float w00 = (1 - fx) * (1 - fy) * k, w10 = fx * (1 - fy) * k, w01 = (1 - fx) * fy * k,
                        w11 = fx * fy * k;
            const Float4 o = At(out, static_cast<int>(i));
            Put(sum4, c, At(sum4, c) + o * simd::Splat(w00));
            Put(sum4, c + 1, At(sum4, c + 1) + o * simd::Splat(w10));
            Put(sum4, c + w, At(sum4, c + w) + o * simd::Splat(w01));
            Put(sum4, c + w + 1, At(sum4, c + w + 1) + o * simd::Splat(w11));
            gridWeight_[c] += w00;
            gridWeight_[c + 1] += w10;
            gridWeight_[c + w] += w01;
            gridWeight_[c + w + 1] += w11;
        }
        for (int pass = 0; pass < 2; ++pass) {
            gridSumTmp_ = gridSum_;
            gridWeightTmp_ = gridWeight_;
            const float* tmp4 = gridSumTmp_.data();
            for (int y = 0; y < gridH_; ++y)
                for (int x = 0; x < w; ++x) {
                    Float4 sum = simd::Zero();
                    float weight = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int yy = y + dy;
                        if (yy < 0 || yy >= gridH_) continue;
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int xx = x + dx;
                            if (xx < 0 || xx >= w) continue;
                            const float k = static_cast<float>((2 - std::abs(dx)) * (2 - std::abs(dy)));
                            sum = sum + At(tmp4, yy * w + xx) * simd::Splat(k);
                            weight += gridWeightTmp_[yy * w + xx] * k;
                        }
                    }
                    Put(sum4, y * w + x, sum);
                    gridWeight_[y * w + x] = weight;
                }
        }
        // A corner nothing of the surface reaches reads as no offset; the others are weighted
        // means, so an even shift of the whole pose comes through unchanged.
        for (size_t c = 0; c < cells; ++c) {
            const int ci = static_cast<int>(c);
            Put(sum4, ci, gridWeight_[c] > 0 ? At(sum4, ci) * simd::Splat(1.0f / gridWeight_[c]) : simd::Zero());
        }
        // Where the pose keeps its shape (a ripple, a bubble, a calm press) its fine detail is
        // kept whole; where the capture rule piles vertices up or tears neighbours apart, the
        // fine part is mostly noise.
        for (const int i : wildVertices_) {
            if (strain_[i] <= kCalmStrain) continue;  // a calm vertex keeps all of its offset
            const int c = gridCell_[i];
            const Float4 fx = simd::Splat(gridFx_[i]), fy = simd::Splat(gridFy_[i]);
            const Float4 gx = simd::Splat(1 - gridFx_[i]), gy = simd::Splat(1 - gridFy_[i]);
            const Float4 broad =
                (At(sum4, c) * gx + At(sum4, c + 1) * fx) * gy + (At(sum4, c + w) * gx + At(sum4, c + w + 1) * fx) * fy;
            const Float4 fine = At(out, i) - broad;
            const float calm = 1.0f - Clamp01((strain_[i] - kCalmStrain) / (kWildStrain - kCalmStrain));
            const float kxy = detail + (1.0f - detail) * calm, kz = depthDetail + (1.0f - depthDetail) * calm;
            Put(out, i, broad + fine * simd::Set(kxy, kxy, kz, 0.0f));
        }
    }
    // Neighbour passes (Jacobi, 0.6 of the way to the ring's mean each time) round off what
    // is left there, including the bilinear grid's kinks at cell edges.
    scratch4_.resize(4 * padded_);
    float* scratch = scratch4_.data();
    const Float4 share = simd::Splat(0.6f);
    for (int pass = 0; pass < smoothingPasses; ++pass) {
        for (const int i : wildVertices_) {
            Float4 mean = simd::Zero();
            for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) mean = mean + At(out, ringIndex_[j]);
            const Float4 o = At(out, i);
            Put(scratch, i, o + (mean * simd::Splat(ringWeight_[i]) - o) * share);
        }
        for (const int i : wildVertices_) Put(out, i, At(scratch, i));
    }
    goal_.Reset(padded_);
    for (size_t i = 0; i < padded_; i += 4) {
        Float4 ox, oy, oz, rx, ry, rz;
        LoadLanes(out + 4 * i, ox, oy, oz);
        LoadLanes(&rest4_[4 * i], rx, ry, rz);
        const Float4 free = simd::LoadMask(&freeMask_[i]);
        simd::StoreUnaligned(&goal_.x[i], simd::Select(free, rx + ox, simd::LoadUnaligned(&skinned_.x[i])));
        simd::StoreUnaligned(&goal_.y[i], simd::Select(free, ry + oy, simd::LoadUnaligned(&skinned_.y[i])));
        simd::StoreUnaligned(&goal_.z[i], simd::Select(free, rz + oz, simd::LoadUnaligned(&skinned_.z[i])));
    }
}

void Cloth::SubStep(float t, float h) {
    // The pose and the goal at this step: t of the way from last frame's to this frame's.
    // Semi-implicit: the spring toward the goal and the damping act on the velocity, then
    // the predicted positions are relaxed and the velocity becomes what the step moved.
    const float keep = 1.0f / (1.0f + damping * h);  // stable for any damping
    const Float4 keep4 = simd::Splat(keep), h4 = simd::Splat(h), t4 = simd::Splat(t);
    const Float4 pull = simd::Splat(skinAttraction * h), pullZ = simd::Splat(depthAttraction * h);
    previous_.Reset(padded_);
    for (size_t i = 0; i < padded_; i += 4) {
        Float4 x, y, z;
        LoadLanes(&x4_[4 * i], x, y, z);
        simd::StoreUnaligned(&previous_.x[i], x);
        simd::StoreUnaligned(&previous_.y[i], y);
        simd::StoreUnaligned(&previous_.z[i], z);
        const Float4 free = simd::LoadMask(&freeMask_[i]);
        // Pinned: on the pose. Free: pulled toward the goal.
        auto lerp = [&](const Planes& a, const Planes& b, const std::vector<float> Planes::*c) GLOOP_F4_LAMBDA {
            const Float4 from = simd::LoadUnaligned(&(a.*c)[i]);
            return from + (simd::LoadUnaligned(&(b.*c)[i]) - from) * t4;
        };
        const Float4 gapX = lerp(lastGoal_, goal_, &Planes::x) - x, gapY = lerp(lastGoal_, goal_, &Planes::y) - y,
                     gapZ = lerp(lastGoal_, goal_, &Planes::z) - z;
        const Float4 vx0 = simd::LoadUnaligned(&velocity_.x[i]), vy0 = simd::LoadUnaligned(&velocity_.y[i]),
                     vz0 = simd::LoadUnaligned(&velocity_.z[i]);
        const Float4 vx = (vx0 + gapX * pull) * keep4, vy = (vy0 + gapY * pull) * keep4,
                     vz = (vz0 + gapZ * pullZ) * keep4;
        simd::StoreUnaligned(&velocity_.x[i], simd::Select(free, vx, vx0));
        simd::StoreUnaligned(&velocity_.y[i], simd::Select(free, vy, vy0));
        simd::StoreUnaligned(&velocity_.z[i], simd::Select(free, vz, vz0));
        StoreLanes(&x4_[4 * i], simd::Select(free, x + vx * h4, lerp(lastSkinned_, skinned_, &Planes::x)),
                   simd::Select(free, y + vy * h4, lerp(lastSkinned_, skinned_, &Planes::y)),
                   simd::Select(free, z + vz * h4, lerp(lastSkinned_, skinned_, &Planes::z)));
    }
    // The edge band is loose and rarely reached, and folds are rare too (a pile under a
    // finger): once a step does for each, the fold test last so that nothing undoes it.
    // Bends, which shape what is seen, take every pass.
    RelaxEdges();
    for (int k = 0; k < iterations; ++k) RelaxBends();
    KeepTrianglesOpen();
    KeepWithinLimits(t, h);
}

void Cloth::RelaxEdges() {
    // Gauss-Seidel over the edges in their fixed order. Slime stretches and squeezes a lot
    // without resisting, so an edge is only pulled back once it leaves its free band, and
    // then toward the band's near end; the squared test skips the root for calm edges.
    const float k = Clamp01(stretchingStiffness);
    if (k <= 0) return;
    const float lo = std::max(minStretch, 0.0f), hi = std::max(maxStretch, lo);
    float* x = x4_.data();
    const uint8_t* movable = free_.data();
    for (const int e : activeEdges_) {
        const int a = edgeA_[e], b = edgeB_[e];
        const Float4 xa = At(x, a), xb = At(x, b);
        const Float4 d = xb - xa;
        const float len2 = Sum3(d * d);
        const float rest = edgeLength_[e];
        const float rest2 = rest * rest;
        if (len2 <= hi * hi * rest2 && len2 >= lo * lo * rest2) continue;
        const float wa = movable[a], wb = movable[b];
        if (wa + wb == 0 || !(len2 > 1e-16f)) continue;
        const float len = std::sqrt(len2);
        const float goalLength = len2 > hi * hi * rest2 ? hi * rest : lo * rest;
        const Float4 corr = d * simd::Splat(k * (len - goalLength) / (len * (wa + wb)));
        Put(x, a, xa + corr * simd::Splat(wa));
        Put(x, b, xb - corr * simd::Splat(wb));
    }
}

void Cloth::RelaxBends() {
    // Each free vertex's offset from rest moves toward the mean offset of its ring: a crease
    // or a pinch is spread over the neighbours, while the rest shape's own curvature, which
    // has no offsets, costs nothing. Gauss-Seidel in vertex order.
    const float k = Clamp01(bendingStiffness);
    const float kz = Clamp01(depthBendingStiffness);
    if (k <= 0 && kz <= 0) return;
    const Float4 share = simd::Set(k, k, kz, 0.0f);
    float* x = x4_.data();
    const float* r = rest4_.data();
    const float* rm = restMean4_.data();
    const int* ring = ringIndex_.data();
    for (const int i : activeVertices_) {
        const int begin = ringStart_[i], end = ringStart_[i + 1];
        if (begin == end) continue;
        Float4 mean = simd::Zero();
        for (int j = begin; j < end; ++j) mean = mean + At(x, ring[j]);
        // mean of the neighbours' offsets = mean of their positions - mean of their rests
        const Float4 xi = At(x, i);
        const Float4 bend = mean * simd::Splat(ringWeight_[i]) - At(rm, i) - (xi - At(r, i));
        Put(x, i, xi + bend * share);
    }
}

void Cloth::KeepTrianglesOpen() {
    // A triangle squeezed below a share of its rest area, measured across its rest facing,
    // is opened again: this keeps a pile of vertices under a finger from folding over.
    // Inequality constraint A >= floor with A = n0 . (b - a) x (c - a) / 2.
    float* x = x4_.data();
    auto get = [x](int i) { return Vector3{x[4 * i], x[4 * i + 1], x[4 * i + 2]}; };
    auto add = [x](int i, Vector3 d) {
        x[4 * i] += d.x;
        x[4 * i + 1] += d.y;
        x[4 * i + 2] += d.z;
    };
    const uint8_t* movable = free_.data();
    for (const int t : activeTriangles_) {
        const FoldTriangle& f = folds_[t];
        const int a = f.a, b = f.b, c = f.c;
        const Vector3 n0 = f.normal;
        const Vector3 xa = get(a);
        const Vector3 ab = get(b) - xa, ac = get(c) - xa;
        const float area = 0.5f * Vector3::Dot(n0, Vector3::Cross(ab, ac));
        const float gap = f.minArea - area;
        if (gap <= 0) continue;
        // Gradients of A: for b, (c - a) x n0 / 2; for c, n0 x (b - a) / 2; a takes the rest.
        const Vector3 gb = Vector3::Cross(ac, n0) * 0.5f;
        const Vector3 gc = Vector3::Cross(n0, ab) * 0.5f;
        const Vector3 ga = -(gb + gc);
        const float wa = movable[a], wb = movable[b], wc = movable[c];
        const float norm = wa * ga.sqrMagnitude() + wb * gb.sqrMagnitude() + wc * gc.sqrMagnitude();
        if (!(norm > 1e-20f)) continue;
        const float lambda = gap / norm;
        add(a, ga * (lambda * wa));
        add(b, gb * (lambda * wb));
        add(c, gc * (lambda * wc));
    }
}

void Cloth::KeepWithinLimits(float t, float h) {
    const Float4 t4 = simd::Splat(t), signBit = simd::Splat(-0.0f), stretch = simd::Splat(0.99999f);
    const Float4 inv = simd::Splat(h > 0 ? 1.0f / h : 0.0f);
    for (size_t i = 0; i < padded_; i += 4) {
        Float4 x, y, z;
        LoadLanes(&x4_[4 * i], x, y, z);
        auto target = [&](const std::vector<float> Planes::*c) GLOOP_F4_LAMBDA {
            const Float4 to = simd::LoadUnaligned(&(skinned_.*c)[i]);
            if (t >= 1.0f) return to;
            const Float4 from = simd::LoadUnaligned(&(lastSkinned_.*c)[i]);
            return from + (to - from) * t4;
        };
        const Float4 tx = target(&Planes::x), ty = target(&Planes::y), tz = target(&Planes::z);
        Float4 gx = x - tx, gy = y - ty, gz = z - tz;
        // Held up from behind: no deeper than the collision sphere distance under the pose.
        const Float4 nx = simd::LoadUnaligned(&restNormal_.x[i]), ny = simd::LoadUnaligned(&restNormal_.y[i]),
                     nz = simd::LoadUnaligned(&restNormal_.z[i]);
        const Float4 out = gx * nx + gy * ny + gz * nz;
        const Float4 floor = simd::LoadUnaligned(&sink_[i]) ^ signBit;  // -sink, exactly
        const Float4 held = simd::Less(out, floor), lift = floor - out;
        gx = simd::Select(held, gx + nx * lift, gx);
        gy = simd::Select(held, gy + ny * lift, gy);
        gz = simd::Select(held, gz + nz * lift, gz);
        const Float4 m = simd::LoadUnaligned(&maxDistance_[i]);
        const Float4 d2 = gx * gx + gy * gy + gz * gz;
        // Shortened a hair beyond the limit so that rounding never leaves it outside.
        const Float4 over = simd::Greater(d2, m * m), scale = m / simd::Sqrt(d2) * stretch;
        gx = simd::Select(over, gx * scale, gx);
        gy = simd::Select(over, gy * scale, gy);
        gz = simd::Select(over, gz * scale, gz);
        const Float4 free = simd::LoadMask(&freeMask_[i]);
        x = simd::Select(free, tx + gx, tx);
        y = simd::Select(free, ty + gy, ty);
        z = simd::Select(free, tz + gz, tz);
        StoreLanes(&x4_[4 * i], x, y, z);
        if (h > 0) {
            // The velocity is what the step moved; a pinned vertex has none of its own.
            const Float4 zero = simd::Zero();
            simd::StoreUnaligned(&velocity_.x[i],
                                 simd::Select(free, (x - simd::LoadUnaligned(&previous_.x[i])) * inv, zero));
            simd::StoreUnaligned(&velocity_.y[i],
                                 simd::Select(free, (y - simd::LoadUnaligned(&previous_.y[i])) * inv, zero));
            simd::StoreUnaligned(&velocity_.z[i],
                                 simd::Select(free, (z - simd::LoadUnaligned(&previous_.z[i])) * inv, zero));
        }
    }
}

void Cloth::ReadFields(const Fields& f) {
    f.Get("skinAttraction", skinAttraction);
    f.Get("damping", damping);
    f.Get("stretchingStiffness", stretchingStiffness);
    f.Get("maxStretch", maxStretch);
    f.Get("minStretch", minStretch);
    f.Get("bendingStiffness", bendingStiffness);
    f.Get("depthBendingStiffness", depthBendingStiffness);
    f.Get("depthAttraction", depthAttraction);
    f.Get("smoothingCell", smoothingCell);
    f.Get("detail", detail);
    f.Get("depthDetail", depthDetail);
    f.Get("smoothingPasses", smoothingPasses);
    f.Get("subStep", subStep);
    f.Get("iterations", iterations);
    f.Get("maxSubSteps", maxSubSteps);
    // "coefficients": [[maxDistance, collisionSphereDistance], ...]
    const nlohmann::json& j = f.json();
    auto it = j.find("coefficients");
    if (it == j.end() || !it->is_array()) return;
    coefficients.clear();
    coefficients.reserve(it->size());
    for (const auto& pair : *it) {
        ClothSkinningCoefficient c;
        if (pair.is_array() && !pair.empty() && pair[0].is_number()) c.maxDistance = pair[0].get<float>();
        if (pair.is_array() && pair.size() > 1 && pair[1].is_number()) c.collisionSphereDistance = pair[1].get<float>();
        coefficients.push_back(c);
    }
}

void Cloth::DumpFields(DumpWriter& out) const {
    out.Set("vertexCount", static_cast<int>(vertices.size()));
    out.Set("skinAttraction", skinAttraction);
    out.Set("damping", damping);
    out.Set("stretchingStiffness", stretchingStiffness);
    out.Set("maxStretch", maxStretch);
    out.Set("minStretch", minStretch);
    out.Set("bendingStiffness", bendingStiffness);
    out.Set("depthBendingStiffness", depthBendingStiffness);
    out.Set("depthAttraction", depthAttraction);
    out.Set("smoothingCell", smoothingCell);
    out.Set("detail", detail);
    out.Set("depthDetail", depthDetail);
    out.Set("smoothingPasses", smoothingPasses);
    out.Set("subStep", subStep);
    out.Set("iterations", iterations);
}

}  // namespace gloop
