// The spring-and-damper slime mesh that follows fingers and springs back, with its effects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"

namespace gloop {

class AdditionalSettings;
class SkinnedMeshRenderer;
struct SlimeSetting;

/// Per-vertex flags as bytes: std::vector<bool> packs bits and is slow in the frame loops.
using BoolArray = std::vector<uint8_t>;

/// One vertex's neighbours in one ring.
struct VertexNeighbors {
    std::vector<int> neighborsIndexes;
};

/// Neighbour rings from a mesh's triangles: the vertices sharing an edge with each vertex
/// (first ring, ascending) and the ones sharing an edge with those (second ring, ascending).
/// Content comes with authored rings; this serves meshes made in code.
void ComputeNeighborRings(const Mesh& mesh, std::vector<VertexNeighbors>& ring1, std::vector<VertexNeighbors>& ring2);

class MeshDeformer : public Behaviour {
public:
    static MeshDeformer* Instance;

    float springForce = 20.0f;  ///< spring stiffness, 1/s²
    float damping = 5.0f;       ///< velocity damping, 1/s
    std::shared_ptr<Mesh> deformingMesh;
    std::vector<Vector3> originalVertices;        ///< rest positions, mesh space
    std::vector<Vector3> local_originalVertices;  ///< rest positions in the frame of `tr`
    std::vector<Vector3> displacedVertices;       ///< current positions, mesh space
    std::vector<Vector3> vertexVelocities;
    float uniformScale = 1.0f;  ///< spring term × it, position step ÷ it; never 0
    /// Pinned border vertices, shared with the mesh preset; may be shorter than the mesh
    /// (missing entries are not border).
    std::shared_ptr<BoolArray> isVertexBorder;
    BoolArray isVertexUnderFinger;  ///< captured or held by a finger this frame
    /// x, y: offset from the finger point at first contact; z: held depth; zero = not anchored.
    std::vector<Vector3> fingerDelta;
    std::vector<int> fingerId;                       ///< finger holding the vertex, -1 for none
    float sqrMagn_FingerRadius = 2.0f;               ///< squared planar capture radius, mesh units²
    float sqrMagn_stopFollowToFingerLength = 4.0f;   ///< squared stretch limit, mesh units²
    bool isActiveMove = false;                       ///< held vertices follow the finger sideways
    std::vector<VertexNeighbors> vertexNeighbors;    ///< first ring per vertex
    std::vector<VertexNeighbors> vertexNeighbors_2;  ///< second ring per vertex
    bool isWater = false;
    float waterFactor = 0;
    bool isWater2 = false;
    float waterFactor2 = 0;
    Ref<SkinnedMeshRenderer> smr;
    bool is3d = false;
    Ref<GameObject> tr;  ///< the 3D reference frame
    Ref<AdditionalSettings> adds;
    float worms_Timer = 0;
    float bubbles_Timer = 0;

    /// Rebuilds every per-vertex array from the skinned renderer's shared mesh.
    void Init();
    /// Copies a preset's physical values and effect set.
    void SetSettings(const SlimeSetting& settings);
    /// Installs new rings (from a mesh preset or authored); entries naming a vertex outside
    /// the current mesh are dropped with a warning.
    void SetNeighbors(std::vector<VertexNeighbors> ring1, std::vector<VertexNeighbors> ring2);

    /// Feeds one touch contact: `point` in world space, `finger` a finger id.
    void AddDeformingForce(Vector3 point, int finger);
    /// Planar touch rule for vertex i; `point` in mesh space.
    void AddForceToVertex(int i, Vector3 point, int finger);
    /// 3D touch rule for vertex i; `point` in mesh space. Leaves the vertex in the frame of
    /// `tr`: the caller converts it back.
    void AddForceToVertex_3d(int i, Vector3 point, int finger);
    /// Releases vertices whose finger is no longer touching.
    void FixFingerId();
    /// Spring, damping and step for one vertex with this frame's factors.
    void UpdateVertex(int i);
    /// True when at least one vertex is under a finger this frame.
    bool MeshTouched() const;
    /// True once Init has built every per-vertex array for a mesh with vertices. Until then
    /// (no preset applied, a damaged preset record) the deformer does nothing.
    bool HasMesh() const;
    /// How fast the slime moves now: mean speed of the vertices that are neither held nor
    /// pinned, mesh units per second (0 without any). Read after the late step.
    float MeanFreeSpeed() const;

    // Effects, run from the frame step when an effect set is current.
    void FingerUpUpdate();
    void WaveUpdate();
    /// Measures every vertex's world distance to the current set's wave point.
    void CalculateDistanceForWave();
    void WormsUpdate();
    void Worms();
    void BubblesUpdate();
    void Bubbles();
    void AddVelocityForNeighbors(int vertexIndex, Vector3 v);
    void AddVelocityForNeighbors_2(int vertexIndex, Vector3 v);

    int vertexCount() const { return static_cast<int>(displacedVertices.size()); }
    bool IsBorder(int i) const {
        return isVertexBorder && static_cast<size_t>(i) < isVertexBorder->size() && (*isVertexBorder)[i];
    }
    bool IsFree(int i) const { return !isVertexUnderFinger[i] && !IsBorder(i); }
    /// Vertices below this index have an entry in isVertexBorder; the rest are not border.
    int BorderCount() const {
        return isVertexBorder ? std::min(vertexCount(), static_cast<int>(isVertexBorder->size())) : 0;
    }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    /// Before the touch driver in engine frame step 4: it sets the flags this step clears.
    int ExecutionOrder() const override { return -100; }
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;

private:
    /// Frame factors of the late step, computed once per frame.
    struct StepFactors {
        float kd = 1, ks = 0, kk = 0, kz = 0;
    };
    template <bool k3d>
    void TouchRule(int i, Vector3 p, int finger);
    bool FingerTouching(int finger) const;
    void CollectTouchingFingers();
    void StartClickWave(int vertex);
    void MeasureWaveDistances(Vector3 centreWorld);
    void BuildRingTables();
    void AddVelocityToRing(const std::vector<int>& start, const std::vector<int>& index, int vertexIndex, Vector3 v);
    void IntegrateRange(int begin, int end, bool checkBorder, const StepFactors& k);
    void ReleaseVertex(int i) {
        fingerDelta[i] = Vector3{};
        fingerId[i] = -1;
    }

    void PrepareBlocks();
    /// HasMesh, warning once per deformer while it is false.
    bool ReadyOrWarn();
    bool warnedNoMesh_ = false;

    /// The late step's springs, damping, water and move over `dt` seconds.
    void StepSprings(float dt);
    static constexpr float kLongestStep = 1.0f / 20;  // seconds: stable for every preset's damping and water
    StepFactors factors_;
    // Planar contacts skip whole blocks of vertices that the contact's finger does not hold
    // and that lie out of the capture radius. A block's box always holds all its vertices
    // (a vertex that follows a finger widens it), and in float arithmetic too a box is never
    // farther from a point than any vertex inside it, so skipping changes no result. Each
    // block also lists the fingers that held a vertex in it this frame (two, then "many").
    // Rebuilt at the first contact after each frame step or late step.
    static constexpr int kBlock = 32;
    std::vector<float> blockMinX_, blockMinY_, blockMaxX_, blockMaxY_;
    std::vector<int> blockFinger0_, blockFinger1_;
    BoolArray blockManyFingers_;
    void AddBlockFinger(int block, int finger);
    bool BlockHasFinger(int block, int finger) const {
        return blockManyFingers_[block] || blockFinger0_[block] == finger || blockFinger1_[block] == finger;
    }
    bool blocksDirty_ = true;
    // Rings as flat tables (offsets into one index list), built when rings change, so the
    // water and bubble loops read contiguous memory.
    std::vector<int> ring1Start_, ring1Index_, ring2Start_, ring2Index_;
    std::vector<int> touchingFingers_;  // finger ids of this frame's touch list, kept reserved
    float frameDt_ = 0;                 // frame time of the running contact calls
};

}  // namespace gloop
