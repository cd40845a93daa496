#include "deform/mesh_deformer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "deform/additional_settings.h"
#include "deform/slime_settings.h"
#include "platform/engine/cloth.h"
#include "platform/engine/input.h"
#include "platform/engine/json_text.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

MeshDeformer* MeshDeformer::Instance = nullptr;

namespace {

// Mesh space to the frame of `tr` and back. Without a frame object the mesh space itself
// serves, so a 3D preset on a scene that authored no frame still works.
Matrix4 MeshToFrame(const Transform* self, const GameObject* frame) {
    if (!self) return Matrix4{};
    if (!frame) return Matrix4{};
    return frame->transform()->worldToLocalMatrix() * self->localToWorldMatrix();
}

// Halves to even, in double: the float product rounds first, so 0.35f (0.3499999940) would
// become 3.5 and then 0.4, and 10.9499998f would become 11.
float RoundToTenth(double v) { return static_cast<float>(std::nearbyint(v * 10.0) / 10.0); }

}  // namespace

void MeshDeformer::Awake() {
    Instance = this;
    smr = GetComponent<SkinnedMeshRenderer>();
    touchingFingers_.reserve(16);
}

void MeshDeformer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MeshDeformer::ReadFields(const Fields& f) {
    f.Get("springForce", springForce);
    f.Get("damping", damping);
    f.Get("uniformScale", uniformScale);
    if (uniformScale == 0) {
        Log::Warning("MeshDeformer: uniformScale 0 would divide by zero; using 1");
        uniformScale = 1;
    }
    f.Get("sqrMagn_FingerRadius", sqrMagn_FingerRadius);
    f.Get("sqrMagn_stopFollowToFingerLength", sqrMagn_stopFollowToFingerLength);
    f.Get("isActiveMove", isActiveMove);
    f.Get("isWater", isWater);
    f.Get("waterFactor", waterFactor);
    f.Get("isWater2", isWater2);
    f.Get("waterFactor2", waterFactor2);
    f.Get("is3d", is3d);
    f.GetRef("tr", tr);
    f.GetRef("adds", adds);
    // Rings authored for the scene's first mesh, as a record {"vertexNeighbors": [[...]],
    // "vertexNeighbors_2": [[...]]}; mesh presets usually bring their own.
    std::string rings;
    f.Get("neighbors", rings);
    if (!rings.empty()) {
        auto text = Resources::Load<TextAsset>(rings);
        auto data = text ? ParseJsonText(text->text) : nlohmann::json();
        if (!text || data.is_discarded() || !data.is_object()) {
            Log::Warning("MeshDeformer: neighbour rings not found or damaged: " + rings);
        } else {
            MeshSettings m = ReadMeshSettings(data, rings);
            vertexNeighbors = std::move(m.vertexNeighbors);
            vertexNeighbors_2 = std::move(m.vertexNeighbors_2);
        }
    }
}

bool MeshDeformer::HasMesh() const {
    const size_t n = displacedVertices.size();
    return n > 0 && originalVertices.size() == n && local_originalVertices.size() == n &&
           vertexVelocities.size() == n && fingerDelta.size() == n && isVertexUnderFinger.size() == n &&
           fingerId.size() == n && ring1Start_.size() == n + 1 && ring2Start_.size() == n + 1;
}

bool MeshDeformer::ReadyOrWarn() {
    if (HasMesh()) return true;
    if (!warnedNoMesh_) {
        Log::Warning("MeshDeformer: no mesh was built on " + gameObject()->path() +
                     " (no slime preset applied, or a damaged preset); the deformer does nothing");
        warnedNoMesh_ = true;
    }
    return false;
}

void MeshDeformer::Init() {
    if (!smr) smr = GetComponent<SkinnedMeshRenderer>();
    deformingMesh = smr ? smr->sharedMesh : nullptr;
    if (deformingMesh) {
        deformingMesh->MarkDynamic();
        originalVertices = deformingMesh->vertices;
    } else {
        originalVertices.clear();
    }
    const size_t n = originalVertices.size();
    displacedVertices = originalVertices;
    vertexVelocities.assign(n, Vector3{});
    const Matrix4 toFrame = MeshToFrame(transform(), tr.get());
    local_originalVertices.resize(n);
    for (size_t i = 0; i < n; ++i) local_originalVertices[i] = toFrame.MultiplyPoint3x4(originalVertices[i]);
    fingerDelta.assign(n, Vector3{});
    isVertexUnderFinger.assign(n, 0);
    fingerId.assign(n, -1);
    blocksDirty_ = true;
    BuildRingTables();
    warnedNoMesh_ = false;  // a later failed rebuild says so again
}

void MeshDeformer::SetNeighbors(std::vector<VertexNeighbors> ring1, std::vector<VertexNeighbors> ring2) {
    vertexNeighbors = std::move(ring1);
    vertexNeighbors_2 = std::move(ring2);
    BuildRingTables();
}

void MeshDeformer::BuildRingTables() {
    const int n = vertexCount();
    int dropped = 0;
    auto build = [&](const std::vector<VertexNeighbors>& rings, std::vector<int>& start, std::vector<int>& index) {
        start.assign(static_cast<size_t>(n) + 1, 0);
        index.clear();
        for (int i = 0; i < n; ++i) {
            start[i] = static_cast<int>(index.size());
            if (static_cast<size_t>(i) >= rings.size()) continue;
            for (int j : rings[i].neighborsIndexes) {
                if (j >= 0 && j < n) index.push_back(j);
                else ++dropped;
            }
        }
        start[n] = static_cast<int>(index.size());
    };
    build(vertexNeighbors, ring1Start_, ring1Index_);
    build(vertexNeighbors_2, ring2Start_, ring2Index_);
    if (dropped > 0)
        Log::Warning("MeshDeformer: " + std::to_string(dropped) +
                     " neighbour entries name no vertex of the mesh and are ignored");
}

void MeshDeformer::SetSettings(const SlimeSetting& p) {
    springForce = p.springForce;
    sqrMagn_stopFollowToFingerLength = p.followFinger;
    isActiveMove = p.isActiveTouchMove;
    damping = p.damping;
    isWater = p.isWater;
    if (p.waterFactor != 0) waterFactor = p.waterFactor;
    isWater2 = p.isWater2;
    if (p.waterFactor2 != 0) waterFactor2 = p.waterFactor2;
    is3d = p.is3d;
    adds = p.additionalSettings.get();
}

// ---------------------------------------------------------------------------------------
// Touch contacts
//
// One vertex under one finger, contact by contact (s = planar squared distance, R = radius):
//
//   contact          state before        result
//   s < R            free                captured, anchored (offset and depth), not moved
//   s < R            held by this        follows finger sideways, depth sinks, flagged
//   s >= R           held by this        released, anchor cleared
//   any              held by another     ignored
//   stretched > L    held by this        released, anchor cleared
//   (finger lifted)  held                finger id cleared, anchor kept (FixFingerId)

void MeshDeformer::AddDeformingForce(Vector3 point, int finger) {
    // A disabled deformer (between a rebuild and activation) must not collect captures it
    // would never integrate or clear.
    if (!isActiveAndEnabled() || !ReadyOrWarn()) return;
    const Transform* self = transform();
    const Vector3 p = self ? self->InverseTransformPoint(point) : point;
    frameDt_ = Time::deltaTime();
    const int n = vertexCount();
    const int nb = BorderCount();
    const uint8_t* border = nb > 0 ? isVertexBorder->data() : nullptr;
    if (!is3d) {
        if (blocksDirty_) PrepareBlocks();
        const int blocks = static_cast<int>(blockMinX_.size());
        for (int b = 0; b < blocks; ++b) {
            if (!BlockHasFinger(b, finger)) {
                const float gx = std::max(std::max(blockMinX_[b] - p.x, p.x - blockMaxX_[b]), 0.0f);
                const float gy = std::max(std::max(blockMinY_[b] - p.y, p.y - blockMaxY_[b]), 0.0f);
                if (gx * gx + gy * gy >= sqrMagn_FingerRadius) continue;
            }
            const int end = std::min(n, (b + 1) * kBlock);
            bool holds = false;
            for (int i = b * kBlock; i < end; ++i) {
                if (i < nb && border[i]) continue;
                TouchRule<false>(i, p, finger);
                holds |= fingerId[i] == finger;
            }
            // Listed for the rest of the frame, also once that vertex lets go again.
            if (holds) AddBlockFinger(b, finger);
        }
        return;
    }
    const Matrix4 toFrame = MeshToFrame(self, tr.get());
    const Matrix4 fromFrame = toFrame.Inverse();
    const Vector3 q = toFrame.MultiplyPoint3x4(p);
    for (int i = 0; i < n; ++i) {
        if (i < nb && border[i]) continue;
        displacedVertices[i] = toFrame.MultiplyPoint3x4(displacedVertices[i]);
        TouchRule<true>(i, q, finger);
        displacedVertices[i] = fromFrame.MultiplyPoint3x4(displacedVertices[i]);
    }
    blocksDirty_ = true;  // the block boxes did not follow these moves
}

void MeshDeformer::PrepareBlocks() {
    const int n = vertexCount();
    const size_t blocks = static_cast<size_t>((n + kBlock - 1) / kBlock);
    blockMinX_.resize(blocks);
    blockMinY_.resize(blocks);
    blockMaxX_.resize(blocks);
    blockMaxY_.resize(blocks);
    blockFinger0_.assign(blocks, -1);
    blockFinger1_.assign(blocks, -1);
    blockManyFingers_.assign(blocks, 0);
    const Vector3* pos = displacedVertices.data();
    const int* holder = fingerId.data();
    for (size_t b = 0; b < blocks; ++b) {
        const int begin = static_cast<int>(b) * kBlock, end = std::min(n, begin + kBlock);
        float x0 = pos[begin].x, x1 = x0, y0 = pos[begin].y, y1 = y0;
        for (int i = begin; i < end; ++i) {
            x0 = std::min(x0, pos[i].x);
            x1 = std::max(x1, pos[i].x);
            y0 = std::min(y0, pos[i].y);
            y1 = std::max(y1, pos[i].y);
        }
        blockMinX_[b] = x0;
        blockMaxX_[b] = x1;
        blockMinY_[b] = y0;
        blockMaxY_[b] = y1;
        for (int i = begin; i < end; ++i)
            if (holder[i] != -1) AddBlockFinger(static_cast<int>(b), holder[i]);
    }
    blocksDirty_ = false;
}

void MeshDeformer::AddBlockFinger(int block, int finger) {
    if (BlockHasFinger(block, finger)) return;
    if (blockFinger0_[block] == -1) blockFinger0_[block] = finger;
    else if (blockFinger1_[block] == -1) blockFinger1_[block] = finger;
    else blockManyFingers_[block] = 1;
}

template <bool k3d>
void MeshDeformer::TouchRule(int i, Vector3 p, int finger) {
    Vector3& d = displacedVertices[i];
    const float dx = d.x - p.x;
    const float dy = d.y - p.y;
    const float s = dx * dx + dy * dy;
    int& holder = fingerId[i];
    if (holder == -1) {
        if (s >= sqrMagn_FingerRadius) return;
        holder = finger;
    } else if (holder != finger) {
        return;
    } else if (s >= sqrMagn_FingerRadius) {
        ReleaseVertex(i);
        return;
    }
    // In the 3D frame the vertex is moved only inside squared distance 4, whatever the
    // capture radius; a capture made above stays.
    if (k3d && s >= 4.0f) return;
    const Vector3 rest = k3d ? local_originalVertices[i] : originalVertices[i];
    if ((d - rest).sqrMagnitude() > sqrMagn_stopFollowToFingerLength) {
        ReleaseVertex(i);
        return;
    }
    Vector3& delta = fingerDelta[i];
    isVertexUnderFinger[i] = 1;
    if (delta.sqrMagnitude() < 1e-10f) {
        delta = Vector3{dx, dy, d.z};
        return;
    }
    // The held depth sinks at 6 units per second while the finger point is at or beyond it.
    if (p.z >= delta.z) delta.z += 6.0f * frameDt_;
    if (isActiveMove) {
        d.x = p.x + delta.x;
        d.y = p.y + delta.y;
        if (!k3d && !blocksDirty_) {  // keep the block's box around the moved vertex
            const int b = i / kBlock;
            blockMinX_[b] = std::min(blockMinX_[b], d.x);
            blockMaxX_[b] = std::max(blockMaxX_[b], d.x);
            blockMinY_[b] = std::min(blockMinY_[b], d.y);
            blockMaxY_[b] = std::max(blockMaxY_[b], d.y);
        }
    }
    d.z = delta.z;
}

void MeshDeformer::AddForceToVertex(int i, Vector3 point, int finger) {
    blocksDirty_ = true;
    frameDt_ = Time::deltaTime();
    TouchRule<false>(i, point, finger);
}

void MeshDeformer::AddForceToVertex_3d(int i, Vector3 point, int finger) {
    blocksDirty_ = true;
    frameDt_ = Time::deltaTime();
    const Matrix4 toFrame = MeshToFrame(transform(), tr.get());
    displacedVertices[i] = toFrame.MultiplyPoint3x4(displacedVertices[i]);
    TouchRule<true>(i, toFrame.MultiplyPoint3x4(point), finger);
}

bool MeshDeformer::MeshTouched() const {
    for (uint8_t f : isVertexUnderFinger)
        if (f) return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Frame step

void MeshDeformer::CollectTouchingFingers() {
    touchingFingers_.clear();
    for (const Finger& f : Input::fingers()) touchingFingers_.push_back(f.id);
}

bool MeshDeformer::FingerTouching(int finger) const {
    for (int f : touchingFingers_)
        if (f == finger) return true;
    return false;
}

void MeshDeformer::Update() {
    if (!ReadyOrWarn()) return;
    blocksDirty_ = true;
    AdditionalSettings* a = adds.get();
    if (a && a->isFingerUpForce) FingerUpUpdate();
    FixFingerId();
    std::fill(isVertexUnderFinger.begin(), isVertexUnderFinger.end(), 0);
    if (!a) return;
    if (a->isClickWave) {
        a->timerDuration -= Time::deltaTime();
        if (a->timerDuration <= 0) a->isWave = false;
    }
    if (a->isWave) WaveUpdate();
    if (a->isWorms) WormsUpdate();
    if (a->isBubbles) BubblesUpdate();
}

void MeshDeformer::FingerUpUpdate() {
    AdditionalSettings* a = adds.get();
    if (!a) return;
    CollectTouchingFingers();
    const int n = vertexCount();
    for (int i = 0; i < n; ++i)
        if (isVertexUnderFinger[i] && fingerId[i] != -1 && !FingerTouching(fingerId[i]))
            vertexVelocities[i].z -= a->fingerUpForce;
}

void MeshDeformer::FixFingerId() {
    CollectTouchingFingers();
    AdditionalSettings* a = adds.get();
    const int n = vertexCount();
    for (int i = 0; i < n; ++i) {
        if (isVertexUnderFinger[i] || fingerId[i] == -1 || FingerTouching(fingerId[i])) continue;
        fingerId[i] = -1;  // the anchor stays: a new capture jumps back to it
        if (a && a->isClickWave && !a->isWave) StartClickWave(i);
    }
}

// ---------------------------------------------------------------------------------------
// Late step

void MeshDeformer::LateUpdate() {
    if (!ReadyOrWarn()) return;
    // The springs, damping and water are explicit steps in the frame time: past about a tenth
    // of a second the damping factor turns negative and the slime blows up. A long frame (a
    // phone catching up, a slow machine) is therefore taken as equal steps of at most
    // kLongestStep; shorter frames are one step, exactly as before.
    const float dt = Time::deltaTime();
    const int steps = dt > kLongestStep ? static_cast<int>(std::ceil(dt / kLongestStep)) : 1;
    const float h = dt / static_cast<float>(steps);
    for (int s = 0; s < steps; ++s) StepSprings(h);
    blocksDirty_ = true;

    if (deformingMesh && deformingMesh->vertices.size() == displacedVertices.size()) {
        std::copy(displacedVertices.begin(), displacedVertices.end(), deformingMesh->vertices.begin());
        deformingMesh->MarkPositionsChanged();
    }
}

void MeshDeformer::StepSprings(float dt) {
    factors_.kd = 1.0f - damping * dt;
    factors_.ks = dt / uniformScale;
    factors_.kk = uniformScale * springForce * dt;
    factors_.kz = springForce * dt;
    const int n = vertexCount();
    const int nb = BorderCount();
    const uint8_t* border = nb > 0 ? isVertexBorder->data() : nullptr;
    const uint8_t* under = isVertexUnderFinger.data();
    Vector3* pos = displacedVertices.data();
    Vector3* vel = vertexVelocities.data();
    auto moving = [&](int i) { return !under[i] && !(i < nb && border[i]); };

    if (isWater) {
        const float kw1 = waterFactor * dt;
        for (int i = 0; i < n; ++i) {
            if (!moving(i)) continue;
            const Vector3 pi = pos[i];
            Vector3 v = vel[i];
            for (int k = ring1Start_[i], e = ring1Start_[i + 1]; k < e; ++k) v += (pos[ring1Index_[k]] - pi) * kw1;
            vel[i] = v;
        }
    }
    if (isWater2) {
        // In place on purpose: later vertices see the velocities already changed this pass,
        // which is what lets a push run along the surface within one frame.
        const float kw2 = waterFactor2 * dt;
        for (int i = 0; i < n; ++i) {
            if (!moving(i)) continue;
            for (int k = ring1Start_[i], e = ring1Start_[i + 1]; k < e; ++k) {
                const int j = ring1Index_[k];
                if (moving(j)) vel[i] += vel[j] * kw2;
            }
        }
    }
    IntegrateRange(0, nb, nb > 0, factors_);
    IntegrateRange(nb, n, false, factors_);
}

void MeshDeformer::IntegrateRange(int begin, int end, bool checkBorder, const StepFactors& k) {
    const uint8_t* __restrict border = checkBorder ? isVertexBorder->data() : nullptr;
    const uint8_t* __restrict under = isVertexUnderFinger.data();
    Vector3* __restrict pos = displacedVertices.data();
    Vector3* __restrict vel = vertexVelocities.data();
    const Vector3* __restrict rest = originalVertices.data();
    // Water mode 1 alone keeps sideways shape: only the depth springs back, and without
    // uniformScale, as the flowing slime has always felt. A factor of 0 on x and y gives
    // the same numbers as leaving the spring out (v - 0 is v), so one loop serves both.
    const bool full = !isWater || isWater2;
    const float kxy = full ? k.kk : 0.0f;
    const float kz = full ? k.kk : k.kz;
    for (int i = begin; i < end; ++i) {
        // Held and pinned vertices keep their state through a select rather than a branch,
        // so the loop stays straight for the vectoriser.
        const bool still = under[i] | (checkBorder && border[i]);
        const Vector3 x = pos[i], v = vel[i], r = rest[i];
        const float nx = (v.x - (x.x - r.x) * kxy) * k.kd;
        const float ny = (v.y - (x.y - r.y) * kxy) * k.kd;
        const float nz = (v.z - (x.z - r.z) * kz) * k.kd;
        vel[i] = still ? v : Vector3(nx, ny, nz);
        pos[i] = still ? x : Vector3(x.x + nx * k.ks, x.y + ny * k.ks, x.z + nz * k.ks);
    }
}

void MeshDeformer::UpdateVertex(int i) {
    if (i < 0 || i >= vertexCount() || IsBorder(i)) return;
    IntegrateRange(i, i + 1, false, factors_);  // skips a vertex under a finger itself
}

// ---------------------------------------------------------------------------------------
// Effects

void MeshDeformer::StartClickWave(int vertex) {
    AdditionalSettings* a = adds.get();
    a->isWave = true;
    a->timerDuration = a->timeDurationWave;
    const Vector3 centre =
        transform() ? transform()->TransformPoint(displacedVertices[vertex]) : displacedVertices[vertex];
    if (a->wavePoint) a->wavePoint->transform()->SetPosition(centre);
    MeasureWaveDistances(centre);
}

void MeshDeformer::CalculateDistanceForWave() {
    AdditionalSettings* a = adds.get();
    if (!a) return;
    if (!a->wavePoint) {
        Log::Warning("MeshDeformer: the effect set has no wave point; wave distances not measured");
        return;
    }
    MeasureWaveDistances(a->wavePoint->transform()->position());
}

void MeshDeformer::MeasureWaveDistances(Vector3 centreWorld) {
    AdditionalSettings* a = adds.get();
    const int n = vertexCount();
    // Resized rather than reallocated: a click wave measures inside the frame step.
    a->distanceToWavePoint.resize(static_cast<size_t>(n));
    const Matrix4 toWorld = transform() ? transform()->localToWorldMatrix() : Matrix4{};
    for (int i = 0; i < n; ++i) {
        const Vector3 w = toWorld.MultiplyPoint3x4(displacedVertices[i]);
        a->distanceToWavePoint[i] = RoundToTenth(Vector3::Distance(w, centreWorld));
    }
}

void MeshDeformer::WaveUpdate() {
    AdditionalSettings* a = adds.get();
    if (!a) return;
    // The phase moves in steps of 0.1 s of game time.
    const float t = a->sinParameter_Time * RoundToTenth(Time::time());
    const int n = std::min(vertexCount(), static_cast<int>(a->distanceToWavePoint.size()));
    for (int i = 0; i < n; ++i) {
        if (!IsFree(i)) continue;
        const float phase = t + a->distanceToWavePoint[i] * a->sinParameter_Dist;
        const float r = std::fmod(phase, 2.0f);  // sign of the phase, like a truncating remainder
        const float offset = a->isInverse ? r + 1.0f : r - 1.0f;
        displacedVertices[i].z += offset * a->waveAmplitude;
    }
}

void MeshDeformer::WormsUpdate() {
    AdditionalSettings* a = adds.get();
    if (!a) return;
    worms_Timer -= Time::deltaTime();
    if (worms_Timer <= 0) {
        Worms();
        worms_Timer = a->wormsTime;
    }
}

void MeshDeformer::Worms() {
    AdditionalSettings* a = adds.get();
    if (!a) return;
    const int n = vertexCount();
    for (int i = 0; i < n; ++i)
        if (IsFree(i)) vertexVelocities[i] += Random::onUnitSphere() * a->wormsForce;
}

void MeshDeformer::BubblesUpdate() {
    AdditionalSettings* a = adds.get();
    if (!a) return;
    bubbles_Timer -= Time::deltaTime();
    if (bubbles_Timer <= 0) {
        Bubbles();
        bubbles_Timer = a->bubblesTime;
    }
}

void MeshDeformer::Bubbles() {
    AdditionalSettings* a = adds.get();
    const int n = vertexCount();
    if (!a || n == 0) return;
    const int k = Random::Range(0, n);
    const Vector3 f{0, 0, a->bubblesForce};
    // The centre takes the push whatever its state; pinned or held it simply does not move.
    vertexVelocities[k] += f * 2.0f;
    AddVelocityForNeighbors(k, f * 2.0f);
    AddVelocityForNeighbors_2(k, -f);
}

void MeshDeformer::AddVelocityForNeighbors(int vertexIndex, Vector3 v) {
    AddVelocityToRing(ring1Start_, ring1Index_, vertexIndex, v);
}

void MeshDeformer::AddVelocityForNeighbors_2(int vertexIndex, Vector3 v) {
    AddVelocityToRing(ring2Start_, ring2Index_, vertexIndex, v);
}

void MeshDeformer::AddVelocityToRing(const std::vector<int>& start, const std::vector<int>& index, int vertexIndex,
                                     Vector3 v) {
    if (vertexIndex < 0 || vertexIndex >= vertexCount()) return;
    for (int k = start[vertexIndex], e = start[vertexIndex + 1]; k < e; ++k)
        if (IsFree(index[k])) vertexVelocities[index[k]] += v;
}

// ---------------------------------------------------------------------------------------

namespace {

struct SurfaceFolds {
    int flipped = 0;      // triangles turned away from the camera that faced it at rest
    float maxCrease = 0;  // degrees between the normals of two triangles sharing an edge
};

// How the surface the player sees folds. Measured in world space (the object's scale may
// be uneven); triangles too small to have a direction are left out, since their normal is
// noise rather than a fold. A flipped triangle faced the camera at rest, faces away from it
// now, and has turned over: its normal is more than 90 degrees from its rest normal. The
// last condition keeps out the steep side of a rounded slime, which is seen nearly edge-on
// and tips past edge-on whenever its outline is pulled, though nothing there is folded;
// triangles within 5 degrees of edge-on count as facing neither way.
constexpr float kEdgeOn = 0.0872f;  // sin 5°
SurfaceFolds MeasureFolds(const std::vector<int>& tris, const std::vector<Vector3>& rest,
                          const std::vector<Vector3>& now, const Matrix4& toWorld, Vector3 towardCamera) {
    SurfaceFolds out;
    const size_t n = std::min(rest.size(), now.size());
    const size_t count = tris.size() / 3;
    std::vector<Vector3> normals(count), restNormals(count);
    std::vector<int8_t> restSide(count, 0), nowSide(count, 0), shaped(count, 0);
    float facingArea = 0, awayArea = 0;
    auto side = [&](Vector3 a, Vector3 b, Vector3 c, Vector3& normal, int8_t* hasNormal) -> int8_t {
        normal = Vector3::Cross(b - a, c - a);
        const float len = normal.magnitude();
        if (!(len > 1e-9f)) return 0;
        if (hasNormal) *hasNormal = 1;
        normal = normal * (1.0f / len);
        const float facing = Vector3::Dot(normal, towardCamera);
        return facing > kEdgeOn ? 1 : (facing < -kEdgeOn ? -1 : 0);
    };
    for (size_t t = 0; t < count; ++t) {
        const int a = tris[3 * t], b = tris[3 * t + 1], c = tris[3 * t + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(std::max({a, b, c})) >= n) continue;
        Vector3& restNormal = restNormals[t];
        const Vector3 ra = toWorld.MultiplyPoint3x4(rest[a]), rb = toWorld.MultiplyPoint3x4(rest[b]),
                      rc = toWorld.MultiplyPoint3x4(rest[c]);
        restSide[t] = side(ra, rb, rc, restNormal, nullptr);
        const float area = Vector3::Cross(rb - ra, rc - ra).magnitude();
        (restSide[t] > 0 ? facingArea : awayArea) += restSide[t] != 0 ? area : 0;
        nowSide[t] = side(toWorld.MultiplyPoint3x4(now[a]), toWorld.MultiplyPoint3x4(now[b]),
                          toWorld.MultiplyPoint3x4(now[c]), normals[t], &shaped[t]);
    }
    // The side most of the rest surface shows the camera is the front, whatever the winding.
    const int8_t front = facingArea >= awayArea ? 1 : -1;
    for (size_t t = 0; t < count; ++t)
        if (restSide[t] == front && nowSide[t] == -front && Vector3::Dot(normals[t], restNormals[t]) < 0) ++out.flipped;
    std::unordered_map<uint64_t, size_t> firstFace;
    firstFace.reserve(count * 2);
    for (size_t t = 0; t < count; ++t) {
        if (!shaped[t]) continue;
        for (int e = 0; e < 3; ++e) {
            const uint32_t i = static_cast<uint32_t>(tris[3 * t + e]),
                           j = static_cast<uint32_t>(tris[3 * t + (e + 1) % 3]);
            const uint64_t key = (static_cast<uint64_t>(std::min(i, j)) << 32) | std::max(i, j);
            auto [it, inserted] = firstFace.emplace(key, t);
            if (inserted) continue;
            const float cosine = std::clamp(Vector3::Dot(normals[it->second], normals[t]), -1.0f, 1.0f);
            out.maxCrease = std::max(out.maxCrease, std::acos(cosine) * 57.29578f);
        }
    }
    return out;
}

}  // namespace

float MeshDeformer::MeanFreeSpeed() const {
    // One pass over the velocities; vertexVelocities carry uniformScale (the step divides it
    // out), so the same division gives mesh units per second.
    double sum = 0;
    int count = 0;
    for (int i = 0, n = vertexCount(); i < n; ++i) {
        if (!IsFree(i)) continue;
        sum += vertexVelocities[i].magnitude();
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) / uniformScale : 0.0f;
}

bool MeshDeformer::DumpState(DumpWriter& out) const {
    int captured = 0;
    float maxOffset = 0, borderMaxOffset = 0;
    const int n = vertexCount();
    std::set<int> holders;
    for (int i = 0; i < n; ++i) {
        if (fingerId[i] != -1) {
            ++captured;
            holders.insert(fingerId[i]);
        }
        const float off = (displacedVertices[i] - originalVertices[i]).magnitude();
        maxOffset = std::max(maxOffset, off);
        if (IsBorder(i)) borderMaxOffset = std::max(borderMaxOffset, off);
    }
    out.Set("vertexCount", n);
    out.Set("touched", MeshTouched());
    out.Set("captured", captured);
    out.Set("capturedFingers", static_cast<int>(holders.size()));
    out.Set("maxOffset", maxOffset);
    out.Set("borderMaxOffset", borderMaxOffset);
    // The folds are those of the surface that is drawn: the cloth's while it simulates the
    // whole mesh, the deformer's own positions otherwise.
    const Cloth* cloth = GetComponent<Cloth>();
    const std::vector<Vector3>& drawn =
        cloth && cloth->isActiveAndEnabled() && static_cast<int>(cloth->vertices.size()) == n ? cloth->vertices
                                                                                              : displacedVertices;
    const Transform* self = transform();
    const Matrix4 toWorld = self ? self->localToWorldMatrix() : Matrix4{};
    const Camera* camera = Camera::main();
    // Facing is taken against the camera's view axis, not the line to each triangle: a part
    // that only moves across the view (a tongue of slime pulled out sideways) keeps its facing.
    const Vector3 towardCamera =
        camera ? -camera->transform()->forward() : toWorld.MultiplyVector(Vector3{0, 0, -1}).normalized();
    const SurfaceFolds folds =
        deformingMesh ? MeasureFolds(deformingMesh->triangles, originalVertices, drawn, toWorld, towardCamera)
                      : SurfaceFolds{};
    out.Set("flipped", folds.flipped);
    out.Set("maxCrease", folds.maxCrease);
    return true;
}

void ComputeNeighborRings(const Mesh& mesh, std::vector<VertexNeighbors>& ring1, std::vector<VertexNeighbors>& ring2) {
    const size_t n = mesh.vertices.size();
    std::vector<std::set<int>> first(n);
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(std::max({a, b, c})) >= n) continue;
        first[a].insert({b, c});
        first[b].insert({a, c});
        first[c].insert({a, b});
    }
    ring1.assign(n, {});
    ring2.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        std::set<int> second;
        for (int j : first[i]) second.insert(first[j].begin(), first[j].end());
        for (int j : first[i]) second.erase(j);
        second.erase(static_cast<int>(i));
        ring1[i].neighborsIndexes.assign(first[i].begin(), first[i].end());
        ring2[i].neighborsIndexes.assign(second.begin(), second.end());
    }
}

}  // namespace gloop
