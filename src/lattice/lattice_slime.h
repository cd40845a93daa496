// The level scene's slime without the engine: the sheet of points, its constraints, the
// finger press, integration, normals, refraction coordinates and the texture hue tables.
// GameManager adds the engine side (mesh, sound, panel, fingers from the touch package);
// tests and benchmarks drive this part directly.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/flip_protection_level.h"
#include "lattice/vector_data.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"

namespace gloop {

class LatticeSlime {
public:
    // Parameters (a level record writes them before Init).
    float refractionLevel = 0;        ///< refraction strength; 0 switches it off
    bool applyInitialForces = false;  ///< 60 random pushes when the sheet is built
    float velocityDecay = 0.01f;      ///< fraction of velocity lost per frame
    float stretchFactor = 0.49f;      ///< share of a constraint's error corrected at each end
    float physicsSpeed = 1;           ///< target physics speed
    float tightnessFactor = 1;        ///< above 1 shortens every rest length, below 1 lengthens
    FlipProtectionLevel flipProtectionLevel = FlipProtectionLevel::None;
    bool isFixedDuringSwipe = true;           ///< pressed points take no velocity this frame
    float materialStickiness = 0;             ///< outward pull when a finger lifts
    float pokeEffect = 0;                     ///< sideways kick when a deeply pressed point is released
    float relativeMovementConstraint = 0.2f;  ///< fraction of xSize / ySize
    float fingerPressStrength = 0.5f;         ///< press depth; negative pulls toward the camera
    float fingerRadius = 1;                   ///< finger reach, local units
    float fingerStrength = 1;                 ///< sharpness of the reach profile

    int xmax = 41, ymax = 41;      ///< points per row and per column
    float xSize = 10, ySize = 10;  ///< sheet size, local units
    int xmid = 0, ymid = 0;

    float currentPhysicsSpeed = 1;  ///< eased toward physicsSpeed
    float physicsStrength = 1;      ///< currentPhysicsSpeed^4, used by the constraint pass

    // The sheet (sized once by BuildSheet).
    std::vector<Vector3> newPos1, newPos2;
    std::vector<Vector3> origPos;
    std::vector<Vector3>* prevPos = nullptr;  ///< read during a pass
    std::vector<Vector3>* newPos = nullptr;   ///< written during a pass; the current shape
    std::vector<Vector2> uvs;                 ///< refraction texture coordinates
    std::vector<Vector2> startUvs;            ///< flat coordinates of the rest shape
    std::vector<Color> colors;
    std::vector<int> tris;
    std::vector<VectorData> vecData;
    std::vector<Vector3> normals;  ///< camera-facing normals of the current shape

    // Texture hue state.
    bool isRefractionChanged = false;   ///< refraction was on at the last pass
    float defaultTextureHue = 0;        ///< hue of the texture's average colour as loaded
    float currentTextureHue = 0;        ///< target hue last applied
    std::vector<Vector3> defaultHSVs;   ///< (h, s, v) of every pixel as loaded
    std::vector<Color> reusablePixels;  ///< rewritten in place by each re-hue

    bool built() const { return !vecData.empty(); }
    int pointCount() const { return xmax * ymax; }
    int vi(int x, int y) const { return x + y * xmax; }

    /// Rest shape, triangles, points and constraints from the current field values, the
    /// first refraction pass included. Needs xmax, ymax >= 2.
    void BuildSheet();
    /// Adds to (x1, y1) a constraint toward (x2, y2) when (x2, y2) lies on the sheet.
    void AddConstraint(int x1, int y1, int x2, int y2, float strength);
    /// Rebuilds the solver's flat copy of the constraints; call after editing vecData's.
    void RebuildConstraintSchedule();

    /// Frame step 3: every point's current flag back to its permanent one.
    void ResetFixedFlags();
    void SwapBuffers() { std::swap(prevPos, newPos); }

    /// One finger of the finger pass, positions in the sheet's local frame: swaps the
    /// buffers and presses or releases the points under the finger's samples.
    void PressFinger(const Finger& finger, Vector3 last, Vector3 current);
    /// One finger sample on point i (pos = prevPos[i]); writes newPos[i].
    void CalculateFingerTouch(const Finger& finger, int i, Vector3 pos, Vector3 fingerPos, Vector3 fingerDistance);
    /// Number of samples a finger takes for a frame movement of this length.
    static int FingerSampleCount(float movement);
    /// Candidate a2 pulled back to 90 % of the way when the move a1 -> a2 crosses b1-b2.
    static Vector3 HandleTriangleFlip(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2);
    static bool IsFlip(Vector3 a, Vector3 b) { return a.x * b.y - a.y * b.x > 0; }

    /// Frame steps 7 to 9: swap and copy, integration, one constraint pass.
    void StepPhysics();
    /// Applies point i's own constraints once, in place on newPos.
    void ApplyMaterialStretch(int i);
    /// Frame step 12; dt in seconds.
    void EasePhysicsSpeed(float dt);

    /// Area-weighted normals of newPos from the grid's known triangles, turned to face the
    /// camera (z <= 0).
    void ComputeNormals();
    /// Recomputes uvs; false when refraction is off and already restored (nothing to hand on).
    bool UpdateRefractionUvs();

    // Texture hue on pixel arrays.
    static std::vector<Vector3> GetPixelHSVs(const std::vector<Color>& pixels);
    static float GetAverageHue(const std::vector<Color>& pixels);
    /// Rewrites pixels from defaultHSVs; false (pixels unchanged, error logged) when the
    /// array and the table differ in length.
    bool ChangeArrayHueSaturation(std::vector<Color>& pixels, float hue, float saturation, float value) const;

    // Figures for the state dump.
    float CentreDepth() const;
    float MaxDepth() const;
    float BorderMaxOffset() const;
    int FixedCount() const;
    /// How fast the sheet moves now: mean speed of the points not fixed this frame, local
    /// units per frame (0 before the sheet is built).
    float MeanPointSpeed() const;

private:
    friend struct LatticeLanes;  // the lanes' constraint pass
    void IntegrateInto(const Vector3* from, Vector3* to, float decay);
    void ConstraintPass();

    // The active constraints as flat arrays: point i's are slots [conStart_[i],
    // conStart_[i + 1]); one padding slot at the end (j = the sink record, active = 0) is
    // what an exhausted or empty lane reads. 16 bytes so four lanes' slots transpose as one.
    struct alignas(16) Slot {
        int j;
        float restDistance;
        float strength;
        int active;
    };
    std::vector<int> conStart_;
    std::vector<Slot> slots_;
    // The centre-out order regrouped into lanes of points that share no point; groups run in
    // sequence and every pair of points that touch a common point keeps its order, so the
    // result is that of the plain order while the lanes' chains overlap in the CPU.
    static constexpr int kLanes = 8;
    std::vector<int> groups_;  // kLanes entries per group, -1 for an empty lane
    struct alignas(16) QuadSlots {
        int j[4];
        float restDistance[4];
        float strength[4];
        int active[4];
    };
    std::vector<QuadSlots> stream_;  // per group: its rounds of kLanes slots, padded
    std::vector<int> streamStart_, groupRounds_;
    // Position and velocity of a point side by side for the constraint pass, and whether it
    // may move (1 or 0, beside the position, so a gather of the position brings it along);
    // one entry more than there are points, the sink.
    struct alignas(16) Record {
        float px, py, pz, movable, vx, vy, vz, unused;
    };
    std::vector<Record> records_;
    // One group's corrections of its far ends, written once the group is done.
    struct Pending {
        int j;
        alignas(16) float d[4];
    };
    std::vector<Pending> pending_;
    // A point that names the same other point twice cannot defer its far ends.
    bool plainPass_ = false;
    std::vector<float> faceNormals_;    // per cell: lower face x, y, z, then upper face x, y, z
    std::vector<float> spanX_, spanY_;  // per column x span, per row y span (low, then high)
    std::vector<float> soa_;            // the shape's x, y and z rows for the normals
};

}  // namespace gloop
