// The cloth stage: a smoothed pose, a damped pull toward it, edge, bend and fold constraints,
// and the per-vertex limits around the skinned pose.
#include "platform/engine/cloth.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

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
    restNormal_.assign(n, Vector3{});
    AccumulateFaceNormals(mesh, rest_, restNormal_);
    for (Vector3& v : restNormal_) v = v.normalized();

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
    edgeA_.resize(m);
    edgeB_.resize(m);
    edgeLength_.resize(m);
    edgeInvLength2_.resize(m);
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
    std::vector<int> fill(ringStart_.begin(), ringStart_.end() - 1);
    for (const auto& [a, b] : edges) {
        ringIndex_[fill[a]++] = b;
        ringIndex_[fill[b]++] = a;
    }
    ringWeight_.resize(n);
    restMean_.assign(n, Vector3{});
    for (size_t i = 0; i < n; ++i) {
        ringWeight_[i] = degree[i] > 0 ? 1.0f / static_cast<float>(degree[i]) : 0.0f;
        for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) restMean_[i] += rest_[ringIndex_[j]];
        restMean_[i] = restMean_[i] * ringWeight_[i];
    }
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
    if (rebuilt || vertices.size() != n) {
        // First frame, a rebuilt mesh or a re-enabled cloth: start on the skinned pose, still.
        vertices = skinned;
        velocity_.assign(n, Vector3{});
        lastSkinned_ = skinned;
        lastGoal_.clear();
        carried_ = 0;
        return;
    }
    // Limits as this frame's coefficients give them. Vertices without a coefficient are
    // treated as pinned: the safe reading of a list that is shorter than the mesh.
    maxDistance_.resize(n);
    sink_.resize(n);
    free_.resize(n);
    const size_t withCoefficients = std::min(n, coefficients.size());
    for (size_t i = 0; i < n; ++i) {
        const float m = i < withCoefficients ? coefficients[i].maxDistance : 0.0f;
        free_[i] = m > 0 ? 1 : 0;  // also false for NaN
        maxDistance_[i] = free_[i] ? m : 0.0f;
        const float s = i < withCoefficients ? coefficients[i].collisionSphereDistance : 0.0f;
        sink_[i] = s > 0 ? s : 0.0f;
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
    MeasureStrain(skinned);
    MarkWild();
    SmoothPose(skinned, goal_);
    if (lastGoal_.size() != n) lastGoal_ = goal_;
    MarkBusy();
    for (int s = 0; s < steps; ++s) SubStep(skinned, static_cast<float>(s + 1) / static_cast<float>(steps), h);
    // Whatever the time step, the frame ends inside the limits of this frame's pose.
    KeepWithinLimits(skinned, 1.0f);
    lastSkinned_ = skinned;
    lastGoal_.swap(goal_);
}

void Cloth::MeasureStrain(const std::vector<Vector3>& skinned) {
    // How far each vertex's edges are squeezed or stretched in the pose, as the larger of
    // (length / rest)² - 1 and its inverse, over the vertex's edges.
    const size_t n = skinned.size();
    strain_.assign(n, 0.0f);
    for (size_t e = 0; e < edgeA_.size(); ++e) {
        const int a = edgeA_[e], b = edgeB_[e];
        const float ratio2 = (skinned[b] - skinned[a]).sqrMagnitude() * edgeInvLength2_[e];
        const float s = std::max(ratio2 - 1.0f, 1.0f / (ratio2 + 1e-6f) - 1.0f);
        strain_[a] = std::max(strain_[a], s);
        strain_[b] = std::max(strain_[b], s);
    }
}

// The constraints and the finer smoothing run only where they can have work. Edges can
// leave their band and triangles fold only where the pose itself is out of shape ("wild"),
// so those run two rings around such vertices, and so do the pose's neighbour passes. Bends
// also run where a vertex is still away from its goal or moving ("busy"), a ring out.
// Elsewhere the goal is the pose itself, already smooth and unfolded, which the pull alone
// follows; at rest nothing at all is relaxed.

void Cloth::Grow(std::vector<uint8_t>& mark, uint8_t from) const {
    const size_t n = mark.size();
    for (size_t i = 0; i < n; ++i) {
        if (mark[i] != from) continue;
        for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) {
            const int k = ringIndex_[j];
            if (!mark[k] && free_[k]) mark[k] = from + 1;
        }
    }
}

void Cloth::MarkWild() {
    const size_t n = vertices.size();
    wild_.resize(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        wild_[i] = free_[i] && strain_[i] > kCalmStrain ? 1 : 0;
        any |= wild_[i] != 0;
    }
    wildVertices_.clear();
    activeEdges_.clear();
    activeTriangles_.clear();
    if (!any) return;
    Grow(wild_, 1);
    Grow(wild_, 2);
    for (size_t i = 0; i < n; ++i)
        if (wild_[i]) wildVertices_.push_back(static_cast<int>(i));
    for (size_t e = 0; e < edgeA_.size(); ++e)
        if (wild_[edgeA_[e]] | wild_[edgeB_[e]]) activeEdges_.push_back(static_cast<int>(e));
    for (size_t t = 0; t < folds_.size(); ++t)
        if (wild_[folds_[t].a] | wild_[folds_[t].b] | wild_[folds_[t].c])
            activeTriangles_.push_back(static_cast<int>(t));
}

void Cloth::MarkBusy() {
    const size_t n = vertices.size();
    busy_.resize(n);
    for (size_t i = 0; i < n; ++i)
        busy_[i] = free_[i] && ((vertices[i] - goal_[i]).sqrMagnitude() > kSettled * kSettled ||
                                velocity_[i].sqrMagnitude() > kStill * kStill)
                       ? 1
                       : 0;
    Grow(busy_, 1);
    activeVertices_.clear();
    for (size_t i = 0; i < n; ++i)
        if (busy_[i] || wild_[i]) activeVertices_.push_back(static_cast<int>(i));
}

void Cloth::SmoothPose(const std::vector<Vector3>& skinned, std::vector<Vector3>& out) {
    // Works on offsets from rest: the rest shape's own curvature is not smoothed away, and a
    // pose at rest gives exactly the rest shape.
    const size_t n = skinned.size();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = skinned[i] - rest_[i];
    if (smoothingCell != gridCellPrepared_) PrepareGrid();
    if (!gridCell_.empty() && !wildVertices_.empty()) {
        // The broad shape: offsets splatted into the grid's corners, blurred twice with a
        // 1-2-1 kernel, read back bilinearly; the finer rest is kept at `detail`. Where the
        // fingers crowd vertices together or pull neighbours apart, the fine part is mostly
        // noise of the capture rule, and the broad part is what the slime does.
        const size_t cells = static_cast<size_t>(gridW_) * gridH_;
        gridSum_.assign(cells, Vector3{});
        gridWeight_.assign(cells, 0.0f);
        const int w = gridW_;
        for (size_t i = 0; i < n; ++i) {
            const int c = gridCell_[i];
            const float fx = gridFx_[i], fy = gridFy_[i], k = free_[i] ? 1.0f : kPinnedWeight;
            const float w00 = (1 - fx) * (1 - fy) * k, w10 = fx * (1 - fy) * k, w01 = (1 - fx) * fy * k,
                        w11 = fx * fy * k;
            gridSum_[c] += out[i] * w00;
            gridSum_[c + 1] += out[i] * w10;
            gridSum_[c + w] += out[i] * w01;
            gridSum_[c + w + 1] += out[i] * w11;
            gridWeight_[c] += w00;
            gridWeight_[c + 1] += w10;
            gridWeight_[c + w] += w01;
            gridWeight_[c + w + 1] += w11;
        }
        for (int pass = 0; pass < 2; ++pass) {
            gridSumTmp_ = gridSum_;
            gridWeightTmp_ = gridWeight_;
            for (int y = 0; y < gridH_; ++y)
                for (int x = 0; x < w; ++x) {
                    Vector3 sum{};
                    float weight = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int yy = y + dy;
                        if (yy < 0 || yy >= gridH_) continue;
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int xx = x + dx;
                            if (xx < 0 || xx >= w) continue;
                            const float k = static_cast<float>((2 - std::abs(dx)) * (2 - std::abs(dy)));
                            sum += gridSumTmp_[yy * w + xx] * k;
                            weight += gridWeightTmp_[yy * w + xx] * k;
                        }
                    }
                    gridSum_[y * w + x] = sum;
                    gridWeight_[y * w + x] = weight;
                }
        }
        // A corner nothing of the surface reaches reads as no offset; the others are weighted
        // means, so an even shift of the whole pose comes through unchanged.
        for (size_t c = 0; c < cells; ++c)
            gridSum_[c] = gridWeight_[c] > 0 ? gridSum_[c] * (1.0f / gridWeight_[c]) : Vector3{};
        // Where the pose keeps its shape (a ripple, a bubble, a calm press) its fine detail is
        // kept whole; where the capture rule piles vertices up or tears neighbours apart, the
        // fine part is mostly noise.
        for (const int i : wildVertices_) {
            if (strain_[i] <= kCalmStrain) continue;  // a calm vertex keeps all of its offset
            const int c = gridCell_[i];
            const float fx = gridFx_[i], fy = gridFy_[i];
            const Vector3 broad = (gridSum_[c] * (1 - fx) + gridSum_[c + 1] * fx) * (1 - fy) +
                                  (gridSum_[c + w] * (1 - fx) + gridSum_[c + w + 1] * fx) * fy;
            const Vector3 fine = out[i] - broad;
            const float calm = 1.0f - Clamp01((strain_[i] - kCalmStrain) / (kWildStrain - kCalmStrain));
            const float kxy = detail + (1.0f - detail) * calm, kz = depthDetail + (1.0f - depthDetail) * calm;
            out[i] = broad + Vector3{fine.x * kxy, fine.y * kxy, fine.z * kz};
        }
    }
    // Neighbour passes (Jacobi, 0.6 of the way to the ring's mean each time) round off what
    // is left there, including the bilinear grid's kinks at cell edges.
    scratch_.resize(n);
    for (int pass = 0; pass < smoothingPasses; ++pass) {
        for (const int i : wildVertices_) {
            Vector3 mean{};
            for (int j = ringStart_[i]; j < ringStart_[i + 1]; ++j) mean += out[ringIndex_[j]];
            scratch_[i] = out[i] + (mean * ringWeight_[i] - out[i]) * 0.6f;
        }
        for (const int i : wildVertices_) out[i] = scratch_[i];
    }
    for (size_t i = 0; i < n; ++i) out[i] = free_[i] ? rest_[i] + out[i] : skinned[i];
}

void Cloth::SubStep(const std::vector<Vector3>& skinned, float t, float h) {
    // The pose and the goal at this step: t of the way from last frame's to this frame's.
    const size_t n = vertices.size();
    // Semi-implicit: the spring toward the goal and the damping act on the velocity, then
    // the predicted positions are relaxed and the velocity becomes what the step moved.
    const float keep = 1.0f / (1.0f + damping * h);  // stable for any damping
    const float pull = skinAttraction * h, pullZ = depthAttraction * h;
    Vector3* x = vertices.data();
    Vector3* v = velocity_.data();
    const Vector3 *g0 = lastGoal_.data(), *g1 = goal_.data(), *s0 = lastSkinned_.data(), *s1 = skinned.data();
    previous_.assign(vertices.begin(), vertices.end());
    for (size_t i = 0; i < n; ++i) {
        if (!free_[i]) {
            x[i] = s0[i] + (s1[i] - s0[i]) * t;
            continue;
        }
        const Vector3 gap = g0[i] + (g1[i] - g0[i]) * t - x[i];
        v[i] = (v[i] + Vector3{gap.x * pull, gap.y * pull, gap.z * pullZ}) * keep;
        x[i] += v[i] * h;
    }
    // The edge band is loose and rarely reached, and folds are rare too (a pile under a
    // finger): once a step does for each, the fold test last so that nothing undoes it.
    // Bends, which shape what is seen, take every pass.
    RelaxEdges();
    for (int k = 0; k < iterations; ++k) RelaxBends();
    KeepTrianglesOpen();
    KeepWithinLimits(skinned, t);
    const float inv = 1.0f / h;
    for (size_t i = 0; i < n; ++i) v[i] = free_[i] ? (x[i] - previous_[i]) * inv : Vector3{};
}

void Cloth::RelaxEdges() {
    // Gauss-Seidel over the edges in their fixed order. Slime stretches and squeezes a lot
    // without resisting, so an edge is only pulled back once it leaves its free band, and
    // then toward the band's near end; the squared test skips the root for calm edges.
    const float k = Clamp01(stretchingStiffness);
    if (k <= 0) return;
    const float lo = std::max(minStretch, 0.0f), hi = std::max(maxStretch, lo);
    Vector3* x = vertices.data();
    const uint8_t* movable = free_.data();
    for (const int e : activeEdges_) {
        const int a = edgeA_[e], b = edgeB_[e];
        const Vector3 d = x[b] - x[a];
        const float len2 = d.sqrMagnitude();
        const float rest = edgeLength_[e];
        const float rest2 = rest * rest;
        if (len2 <= hi * hi * rest2 && len2 >= lo * lo * rest2) continue;
        const float wa = movable[a], wb = movable[b];
        if (wa + wb == 0 || !(len2 > 1e-16f)) continue;
        const float len = std::sqrt(len2);
        const float goalLength = len2 > hi * hi * rest2 ? hi * rest : lo * rest;
        const Vector3 corr = d * (k * (len - goalLength) / (len * (wa + wb)));
        x[a] += corr * wa;
        x[b] -= corr * wb;
    }
}

void Cloth::RelaxBends() {
    // Each free vertex's offset from rest moves toward the mean offset of its ring: a crease
    // or a pinch is spread over the neighbours, while the rest shape's own curvature, which
    // has no offsets, costs nothing. Gauss-Seidel in vertex order.
    const float k = Clamp01(bendingStiffness);
    const float kz = Clamp01(depthBendingStiffness);
    if (k <= 0 && kz <= 0) return;
    Vector3* x = vertices.data();
    const Vector3* r = rest_.data();
    const Vector3* rm = restMean_.data();
    const int* ring = ringIndex_.data();
    for (const int i : activeVertices_) {
        const int begin = ringStart_[i], end = ringStart_[i + 1];
        if (begin == end) continue;
        Vector3 mean{};
        for (int j = begin; j < end; ++j) mean += x[ring[j]];
        // mean of the neighbours' offsets = mean of their positions - mean of their rests
        const Vector3 bend = mean * ringWeight_[i] - rm[i] - (x[i] - r[i]);
        x[i] += Vector3{bend.x * k, bend.y * k, bend.z * kz};
    }
}

void Cloth::KeepTrianglesOpen() {
    // A triangle squeezed below a share of its rest area, measured across its rest facing,
    // is opened again: this keeps a pile of vertices under a finger from folding over.
    // Inequality constraint A >= floor with A = n0 . (b - a) x (c - a) / 2.
    Vector3* x = vertices.data();
    const uint8_t* movable = free_.data();
    for (const int t : activeTriangles_) {
        const FoldTriangle& f = folds_[t];
        const int a = f.a, b = f.b, c = f.c;
        const Vector3 n0 = f.normal;
        const Vector3 ab = x[b] - x[a], ac = x[c] - x[a];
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
        x[a] += ga * (lambda * wa);
        x[b] += gb * (lambda * wb);
        x[c] += gc * (lambda * wc);
    }
}

void Cloth::KeepWithinLimits(const std::vector<Vector3>& skinned, float t) {
    Vector3* x = vertices.data();
    const Vector3 *s0 = lastSkinned_.data(), *s1 = skinned.data();
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3 target = t >= 1.0f ? s1[i] : s0[i] + (s1[i] - s0[i]) * t;
        if (!free_[i]) {
            x[i] = target;
            continue;
        }
        Vector3 gap = x[i] - target;
        // Held up from behind: no deeper than the collision sphere distance under the pose.
        const float out = Vector3::Dot(gap, restNormal_[i]);
        if (out < -sink_[i]) gap += restNormal_[i] * (-sink_[i] - out);
        const float m = maxDistance_[i];
        const float d2 = gap.sqrMagnitude();
        // Shortened a hair beyond the limit so that rounding never leaves it outside.
        if (d2 > m * m) gap = gap * (m / std::sqrt(d2) * 0.99999f);
        x[i] = target + gap;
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
