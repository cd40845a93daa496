// The cloth stage: a position-based membrane that follows the skinned mesh within per-vertex limits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

class Mesh;

struct ClothSkinningCoefficient {
    float maxDistance = 0;  ///< mesh units a vertex may stray from its skinned position; 0 pins it
    /// Mesh units a vertex may sink behind its skinned position, measured along the rest
    /// surface's outward normal (the side the triangles face); deeper it is held up.
    float collisionSphereDistance = 0;
};

/// Sits beside a SkinnedMeshRenderer and simulates a copy of its mesh after the late steps,
/// on a fixed sub-step, in the renderer's mesh space.
///
/// Each frame the skinned pose's offsets from rest are first low-passed over the rest
/// surface (a coarse grid across x and y for the broad shape, the finer part kept in full
/// where the pose keeps its shape and in part where it is squeezed or torn, then a few
/// neighbour passes), which gives the pose the cloth is drawn toward. Each sub-step then
/// pulls every free vertex toward that pose (a damped spring), relaxes the constraints where
/// they have work (edges kept between a squeezed and a stretched length, each vertex's
/// offset from rest drawn to the mean offset of its neighbours, triangles kept from folding
/// over), and finally keeps every vertex within its limits of the skinned pose itself. The rest shape is the mesh as
/// the cloth first sees it; a new mesh or another vertex count takes a new rest shape.
/// A vertex with maxDistance 0 (or without a coefficient) is exactly its skinned position.
class Cloth : public Behaviour {
public:
    std::vector<ClothSkinningCoefficient> coefficients;
    /// Simulated positions in the renderer's mesh space, one per mesh vertex.
    std::vector<Vector3> vertices;

    float skinAttraction = 300;        ///< pull toward the smoothed pose, 1/s² per unit of offset
    float damping = 10;                ///< velocity damping, 1/s
    float stretchingStiffness = 0.5f;  ///< share of an edge's excess length removed per pass, 0..1
    float maxStretch = 2.0f;           ///< an edge may grow to this multiple of its rest length freely
    float minStretch = 0.5f;           ///< and shrink to this multiple
    float bendingStiffness = 1.0f;     ///< share of a vertex's bend removed per pass, 0..1
    /// Depth (z) is held apart from the sideways directions: the capture rule's noise is
    /// mostly sideways (piles and tears), while a finger's press is depth that should show.
    float depthBendingStiffness = 0.5f;  ///< bend share removed per pass in depth, 0..1
    float depthAttraction = 1500;        ///< pull toward the smoothed pose in depth, 1/s²
    /// Cell of the coarse grid the pose's broad shape is taken from, mesh units; 0 skips it.
    float smoothingCell = 0.8f;
    float detail = 0.3f;            ///< share of the offsets across x and y finer than the grid that is kept
    float depthDetail = 0.5f;       ///< the same for the offsets in depth (z)
    int smoothingPasses = 2;        ///< neighbour passes over the pose after the grid
    float subStep = 1.0f / 120.0f;  ///< fixed simulation step, s
    int iterations = 2;             ///< bend passes per sub-step (edges and folds take one)
    int maxSubSteps = 8;            ///< a longer frame drops the time beyond this many sub-steps

    /// Runs once per frame after the late steps; dt in seconds (0 only keeps the limits).
    void Simulate(float dt);
    void OnEnable() override;
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

    /// A triangle is kept at least this share of its rest area across its rest facing.
    static constexpr float kMinAreaShare = 0.2f;
    /// Pinned vertices weigh this much more than free ones in the coarse grid, so the broad
    /// shape comes down to rest where the slime is held.
    static constexpr float kPinnedWeight = 16.0f;
    /// A vertex whose edges in the pose are squeezed or stretched (in squared length) by less
    /// than kCalmStrain keeps all its fine offsets; past kWildStrain only `detail` of them.
    static constexpr float kCalmStrain = 0.3f;
    static constexpr float kWildStrain = 1.0f;
    /// A vertex within kSettled of its goal, moving slower than kStill, has no work to do.
    static constexpr float kSettled = 0.01f;  ///< mesh units
    static constexpr float kStill = 0.5f;     ///< mesh units per second

private:
    /// Triples as x, y and z planes of floats, padded to whole quads of vertices.
    struct Planes {
        std::vector<float> x, y, z;
        void Reset(size_t n) {
            x.assign(n, 0.0f);
            y.assign(n, 0.0f);
            z.assign(n, 0.0f);
        }
        void swap(Planes& o) {
            x.swap(o.x);
            y.swap(o.y);
            z.swap(o.z);
        }
    };

    bool Prepare(const std::shared_ptr<Mesh>& mesh);
    void PrepareGrid();
    void MeasureStrain();
    void MarkWild();
    void MarkBusy();
    void Grow(std::vector<uint8_t>& mark, uint8_t from) const;
    void SmoothPose();
    /// One step of h seconds at t (0..1] of the way from last frame's pose to this frame's.
    void SubStep(float t, float h);
    void RelaxEdges();
    void RelaxBends();
    void KeepTrianglesOpen();
    /// Also sets the velocities from the step's motion when h > 0.
    void KeepWithinLimits(float t, float h);

    std::weak_ptr<Mesh> source_;  // the mesh whose rest shape and topology are below
    std::vector<Vector3> rest_;
    size_t padded_ = 0;  // vertex count rounded up to whole quads
    // What the constraint passes gather by vertex index, four floats a vertex (x, y, z, 0),
    // so that one load brings a whole vertex: positions, rest shape, rest ring means, the
    // skinned pose and its offsets from rest while the pose is smoothed.
    std::vector<float> x4_, rest4_, restMean4_, skin4_, offset4_, scratch4_;
    // What the straight per-vertex passes stream through, four vertices at a time.
    Planes velocity_, previous_, skinned_, lastSkinned_, goal_, lastGoal_, restNormal_;
    bool lastGoalValid_ = false;
    std::vector<float> maxDistance_, sink_, strain_;
    std::vector<int32_t> edgeStrain_;  // each edge's strain as the bits of a float
    std::vector<int32_t> freeMask_;    // all bits set for a free vertex, padded
    std::vector<uint8_t> free_;
    // Edges in ascending (low, high) order with their rest length and 1 / its square; the
    // index and 1 / square lists run on to whole quads with empty edges (0, 0).
    size_t edgeCount_ = 0;
    std::vector<int> edgeA_, edgeB_;
    std::vector<float> edgeLength_, edgeInvLength2_;
    // First ring of each vertex as offsets into one index list (with the edge to each
    // neighbour), with 1 / ring size.
    std::vector<int> ringStart_, ringIndex_, ringEdge_;
    std::vector<float> ringWeight_;
    struct FoldTriangle {
        int a, b, c;
        Vector3 normal;  // unit rest facing
        float minArea;
    };
    std::vector<FoldTriangle> folds_;
    // This frame's vertices, edges and triangles with work to do (see MarkWild).
    std::vector<uint8_t> wild_, busy_;
    std::vector<int> wildVertices_, activeVertices_, activeEdges_, activeTriangles_;
    // The coarse grid over the rest plane: each vertex's cell and place inside it; the sums
    // four floats a cell like the positions.
    std::vector<int> gridCell_;
    std::vector<float> gridFx_, gridFy_, gridWeight_, gridWeightTmp_;
    std::vector<float> gridSum_, gridSumTmp_;
    int gridW_ = 0, gridH_ = 0;
    float gridCellPrepared_ = -1;
    float carried_ = 0;  // simulation time not yet stepped, s
};

}  // namespace gloop
