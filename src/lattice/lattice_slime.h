// The level scene's slime without the engine: the sheet of points, its constraints, the
// finger press, integration, normals, refraction coordinates and the texture hue tables.
// GameManager owns one and adds the engine side (mesh, sound, panel, fingers from the touch
// package); tests and benchmarks drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lattice/flip_protection_level.h"
#include "lattice/vector_data.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"

namespace gloop {

class ConstraintLanes;
struct MeasureJob;

/// Where a finger-pass tile's rows are read four points at a time: up to two quads per row,
/// each with the lanes that belong to the tile.
struct RowQuads {
    int n = 0;
    int x[2] = {0, 0};
    int mask[2] = {0, 0};
};

class LatticeSlime {
public:
    /// Inclusive ranges of columns and rows.
    struct Window {
        int x0, x1, y0, y1;
    };

    LatticeSlime();
    ~LatticeSlime();
    LatticeSlime(LatticeSlime&&) noexcept;
    LatticeSlime& operator=(LatticeSlime&&) noexcept;

    // Parameters (a level record writes them before BuildSheet).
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

    int xmax = 41, ymax = 41;      ///< points per row and per column of the next BuildSheet
    float xSize = 10, ySize = 10;  ///< sheet size, local units

    float currentPhysicsSpeed = 1;  ///< eased toward physicsSpeed
    float physicsStrength = 1;      ///< currentPhysicsSpeed^4, used by the constraint pass

    // Texture hue state.
    bool isRefractionChanged = false;   ///< refraction was on at the last pass
    float defaultTextureHue = 0;        ///< hue of the texture's average colour as loaded
    float currentTextureHue = 0;        ///< target hue last applied
    std::vector<Vector3> defaultHSVs;   ///< (h, s, v) of every pixel as loaded
    std::vector<Color> reusablePixels;  ///< rewritten in place by each re-hue

    // The built sheet, read only. Sizes are those of the last BuildSheet, whatever xmax and
    // ymax say now.
    bool built() const { return !vecData_.empty(); }
    int columns() const { return width_; }  ///< points per row
    int rows() const { return height_; }    ///< points per column
    int pointCount() const { return width_ * height_; }
    int vi(int x, int y) const { return x + y * width_; }
    int xmid() const { return width_ / 2; }
    int ymid() const { return height_ / 2; }
    const std::vector<Vector3>& newPos() const { return buffers_[current_]; }  ///< the current shape
    const std::vector<Vector3>& prevPos() const { return buffers_[1 - current_]; }
    const std::vector<Vector3>& newPos1() const { return buffers_[0]; }
    const std::vector<Vector3>& newPos2() const { return buffers_[1]; }
    const std::vector<Vector3>& origPos() const { return origPos_; }     ///< the rest shape
    const std::vector<Vector2>& uvs() const { return uvs_; }             ///< refraction texture coordinates
    const std::vector<Vector2>& startUvs() const { return startUvs_; }   ///< flat coordinates of the rest shape
    const std::vector<Color>& colors() const { return colors_; }         ///< vertex colours
    const std::vector<int>& tris() const { return tris_; }               ///< triangle indices
    const std::vector<VectorData>& vecData() const { return Synced(); }  ///< per-point state
    const std::vector<Vector3>& normals() const { return normals_; }     ///< camera-facing, from ComputeNormals

    /// Rest shape, triangles, points and constraints from the current field values, the
    /// first refraction pass included. Needs 2..4096 points per side; otherwise warns and
    /// leaves no sheet.
    void BuildSheet();
    /// Adds to (x1, y1) a constraint toward (x2, y2) when (x2, y2) lies on the sheet.
    void AddConstraint(int x1, int y1, int x2, int y2, float strength);

    // Editing the built sheet (levels, tests); indices outside the sheet are ignored.
    /// Moves point i of the current shape.
    void SetPosition(int i, Vector3 p);
    void SetVelocity(int i, Vector3 v);
    void AddVelocity(int i, Vector3 dv);
    /// Replaces point i's constraints; the constraint pass picks the change up.
    void SetConstraints(int i, std::vector<Constraint> constraints);

    /// Frame step 3: every point's current flag back to its permanent one.
    void ResetFixedFlags();
    /// prevPos and newPos change places; nothing is copied.
    void SwapBuffers() { current_ = 1 - current_; }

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

    /// Frame steps 7 to 9: Integrate, then ApplyConstraints.
    void StepPhysics();
    /// Frame steps 7 and 8: swap, then prevPos integrated into newPos.
    void Integrate();
    /// Frame step 9: one constraint pass in the centre-out order, in place on newPos.
    void ApplyConstraints();
    /// Applies point i's own constraints once, in place on newPos.
    void ApplyMaterialStretch(int i);
    /// Frame step 12; dt in seconds.
    void EasePhysicsSpeed(float dt);

    /// Area-weighted normals of newPos from the grid's known triangles, turned to face the
    /// camera (z <= 0).
    void ComputeNormals();
    /// The same normals for a mesh, in one pass: written into `normals` rather than normals(),
    /// and newPos copied into `positions` as it is read (both sized to pointCount()).
    void ComputeNormals(std::vector<Vector3>& normals, std::vector<Vector3>& positions);
    /// Both of the above and UpdateRefractionUvs(uvs) in the same pass over the rows; returns
    /// what UpdateRefractionUvs would.
    bool ComputeNormals(std::vector<Vector3>& normals, std::vector<Vector3>& positions, std::vector<Vector2>& uvs);
    /// Recomputes uvs; false when refraction is off and already restored (nothing to hand on).
    bool UpdateRefractionUvs();
    /// The same for a mesh: the coordinates written into `uvs` (sized to pointCount()) rather
    /// than uvs(); false, leaving `uvs` alone, when there is nothing to hand on.
    bool UpdateRefractionUvs(std::vector<Vector2>& uvs);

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
    friend class LatticeReference;  // the plain order works on the same buffers

    // Finger-pass steps (lattice_slime.cpp).
    void SetUpTiles();
    /// The box of a tile's points in pos; with `copy`, also copies them there.
    void MeasureTile(int tile, const Vector3* pos, Vector3* copy = nullptr);
    MeasureJob MeasureOn(const Vector3* pos, Vector3* copy);
    void RestoreOtherBuffer();
    void TilesMeeting(float left, float right, float bottom, float top);
    void AllTiles();
    void Flag(int i);
    int* RoomToFlag(int n);
    void MarkPressed(const Vector3* at, int count);
    void TouchSample(bool release, Vector3 at, Vector3 delta);
    void PressSamples(const Vector3* at, int count, Vector3 delta);
    /// Anything but the finger pass that writes a buffer calls this: the other buffer no
    /// longer differs from newPos in known tiles only.
    void ForgetOtherBuffer() { otherValid_ = false; }

    /// newPos for writing; whoever writes it but the finger pass goes through here.
    std::vector<Vector3>& next() {
        ForgetOtherBuffer();
        return buffers_[current_];
    }
    void RebuildConstraintSchedule();
    /// The velocities back into vecData_ where the lanes' records hold the current ones.
    void SyncVelocities() const;
    const std::vector<VectorData>& Synced() const {
        SyncVelocities();
        return vecData_;
    }
    void NormalsInto(Vector3* normals, Vector3* copy, Vector2* uvs);  // copy, uvs: or null
    bool UvsInto(Vector2* uvs);

    int width_ = 0, height_ = 0;
    std::vector<Vector3> buffers_[2];  // newPos1 and newPos2
    int current_ = 0;                  // which of them is newPos
    std::vector<Vector3> origPos_;
    std::vector<Vector2> uvs_, startUvs_;
    std::vector<Color> colors_;
    std::vector<int> tris_;
    // Between frames of the fused path the lanes' records hold the velocities and vecData_'s
    // lag (velocitiesInLanes_); whatever reads or writes them there syncs first.
    mutable std::vector<VectorData> vecData_;
    mutable bool velocitiesInLanes_ = false;
    std::vector<Vector3> normals_;

    std::unique_ptr<ConstraintLanes> lanes_;  // the constraint pass's own layout
    bool scheduleStale_ = false;              // constraints edited since the lanes were built
    // The finger pass's tiles of the interior (tileSide points square) and their boxes on
    // prevPos, padded to a multiple of eight with empty boxes; the tiles the last finger moved.
    int tileSide_ = 4, tilesX_ = 0, tilesY_ = 0;
    std::vector<Window> tileWindows_;
    std::vector<RowQuads> tileQuads_;    // per tile, when quadTiles_
    bool quadTiles_ = false;             // rows long enough for quads (at least six points)
    int rowBits_ = 4;                    // bits per tile row in the finger pass's masks
    std::vector<ptrdiff_t> bitOffsets_;  // per mask bit: its point's index past the tile's first quad
    std::vector<float> tileLoX_, tileHiX_, tileLoY_, tileHiY_;
    std::vector<uint8_t> tileMoved_;
    std::vector<int> movedTiles_, hitTiles_, markTiles_;
    std::vector<int> candidates_;          // the tiles any of a finger's samples may meet
    std::vector<uint8_t> candidateMarks_;  // per mark tile: the earlier samples meeting it
    std::vector<float> candidateBoxes_;    // their boxes, four candidates at a time
    std::vector<uint8_t> meetBits_;        // per sample and group of four candidates: those met
    // Points where the finger pass set fixed flags since the last reset; when anything else
    // may have set some, every flag is reset.
    std::vector<int> flaggedPoints_;  // the first flagged_ of them
    int flagged_ = 0;
    bool flagsUnknown_ = false;
    bool otherValid_ = false;  // the other buffer equals newPos outside movedTiles_
    // The normals' rows (three of points, three of faces, one of zero faces); the refraction
    // pass borrows the first for a row of depths.
    std::vector<float> soa_;
    std::vector<uintptr_t> normalGroups_;  // the normals' groups, marked where one faces away
};

}  // namespace gloop
