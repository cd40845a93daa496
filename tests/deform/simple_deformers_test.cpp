/*
 * Checks the small deformers one by one: a single vertex record that is pulled and creeps back, a
 * slime mesh pulled by a pointer, marker objects for mesh vertices, cloth vertices grouped by
 * distance, and a generated rounded box. The slime mesh tests build a little scene, run frames
 * with prepared pointer input and then read the public per-vertex records. The grouping test sets
 * the finger flags by hand and calls the late step itself, so no pointer takes part. The cube
 * tests run no frames, since one Generate call fills the mesh, the colours and the colliders.
 */
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "deform/deform_fixture.h"
#include "deform/mesh_deformer.h"
#include "deform/mesh_vertex.h"
#include "deform/rounded_cube.h"
#include "deform/slime_mesh.h"
#include "deform/vertex_value_helper.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/time.h"

namespace gloop::test {
namespace {

// The expected distances below hold only while an engine frame lasts this long.
constexpr float kDt = 1.0f / 60.0f;

using MeshVertexTest = EngineTest;

TEST_F(MeshVertexTest, PullIsTenTimesFasterThanTheCreepBack) {
    // The vertex methods take no time argument, so a frame runs first to give the engine clock its
    // step.
    Engine::Frames(1);
    MeshVertex v;
    v.originalPosition = {0, 0, 0};
    v.workPosition = {0, 0, 0};
    v.regenerationSpeed = 3;
    v.maxOffset = 2;
    v.UpdateVertex({1, 0, 0});  // heads for (2, 0, 0)
    // 3 * 10 / 60 is 0.5, well short of the target at 2, so maxOffset does not cut the move.
    EXPECT_FLOAT_EQ(v.workPosition.x, 3 * 10 * kDt);
    v.RegenerateVertex();
    EXPECT_FLOAT_EQ(v.workPosition.x, 3 * 10 * kDt - 3 * kDt);
    // From 0.45 at 0.05 a step, about nine steps bring it home; the rest prove that it stays
    // there.
    for (int i = 0; i < 100; ++i) v.RegenerateVertex();
    EXPECT_EQ(v.workPosition, Vector3{});  // arrives exactly, no overshoot
    v.workPosition = {0, 0, 9};
    EXPECT_TRUE(v.InCursorDistance({1, 1, -9}, 1.5f));  // planar: depth does not count
    // The planar distance to (1, 1) is about 1.414, so it falls between the two radii tried, 1.4
    // and 1.5.
    EXPECT_FALSE(v.InCursorDistance({1, 1, 0}, 1.4f));
}

// A slime mesh facing a camera that looks along +z from z = -10.
class SlimeMeshTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->localPosition = {0, 0, -10};
        camera_ = cam->AddComponent<Camera>();
        blob_ = GameObject::Create("Blob");
        asset_ = GridMesh(8);
        blob_->AddComponent<MeshFilter>()->sharedMesh = asset_;
        auto* box = blob_->AddComponent<BoxCollider>();
        box->size = {8, 8, 0.2f};
        mesh_ = blob_->AddComponent<SlimeMesh>();
        mesh_->affectVertexDistance = 4;
        Engine::Frames(1);  // Start builds the records
    }
    // Projects a world point to the screen, so that the ray cast back through that pixel passes
    // through the same point. This lets the tests aim in mesh coordinates.
    InputFrame PointerAt(Vector3 world, bool held) {
        InputFrame in;
        const Vector3 s = camera_->WorldToScreenPoint(world);
        in.pointer.held = held;
        in.pointer.position = {s.x, s.y};
        return in;
    }
    Camera* camera_ = nullptr;
    GameObject* blob_ = nullptr;
    std::shared_ptr<Mesh> asset_;
    SlimeMesh* mesh_ = nullptr;
};

TEST_F(SlimeMeshTest, PulledVertexStaysWhilePointerIsNearbyAndCreepsBackOnRelease) {
    ASSERT_EQ(mesh_->vertices.size(), asset_->vertices.size());
    // GridMesh(8) has nine vertices per row and is centred on the origin: row 4 is y = 0, and
    // column 5 is x = 5 - 4 = 1.
    const int v = 4 * 9 + 5;  // rest (1, 0, 0)
    for (int f = 0; f < 10; ++f) Engine::Frame(PointerAt({0, 0, 0}, true));
    const Vector3 pulled = mesh_->vertices[v].workPosition;
    EXPECT_LT(pulled.x, 0.5f);  // drawn to the pointer
    EXPECT_GT(pulled.z, 0.5f);  // into the depth by cursorForce
    EXPECT_FALSE(mesh_->vertices[v].CanRegenerate());
    EXPECT_EQ(mesh_->deformingMesh->vertices[v], pulled);
    EXPECT_EQ(asset_->vertices[v], Vector3(1, 0, 0));  // the asset is not the deformed copy
    // Elsewhere, out of the pull radius but within affectVertexDistance: it stays put.
    for (int f = 0; f < 5; ++f) Engine::Frame(PointerAt({2.0f, 2.5f, 0}, true));
    EXPECT_EQ(mesh_->vertices[v].workPosition, pulled);
    Engine::Frame(InputFrame{});
    // One frame of creeping back covers the default regeneration speed of 5 times the frame step,
    // about 0.083 units.
    EXPECT_NEAR((mesh_->vertices[v].workPosition - pulled).magnitude(), 5 * kDt, 1e-5f);
    Engine::Frames(120);
    EXPECT_EQ(mesh_->vertices[v].workPosition, Vector3(1, 0, 0));
}

TEST_F(SlimeMeshTest, PointerOnAnotherColliderPullsNothing) {
    auto* wall = GameObject::Create("Wall");
    // At z = -2 the wall stands between the camera at -10 and the blob at 0, and its 20 by 20 face
    // covers the whole blob, so the pointer's ray meets the wall first.
    wall->transform()->localPosition = {0, 0, -2};
    wall->AddComponent<BoxCollider>()->size = {20, 20, 0.1f};
    for (int f = 0; f < 5; ++f) Engine::Frame(PointerAt({0, 0, 0}, true));
    for (const MeshVertex& v : mesh_->vertices) EXPECT_EQ(v.workPosition, v.originalPosition);
}

TEST_F(SlimeMeshTest, MeshDeformPlacesOneMarkerPerVertex) {
    auto* other = GameObject::Create("Markers");
    other->transform()->localPosition = {0, 5, 0};
    other->AddComponent<MeshFilter>()->sharedMesh = GridMesh(2);
    auto* md = other->AddComponent<MeshDeform>();
    // Set before the first frame, because the markers are made during that frame; with debug off
    // their renderers must end up disabled.
    md->debug = false;
    Engine::Frames(1);
    ASSERT_EQ(other->transform()->childCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        Transform* t = other->transform()->GetChild(i);
        EXPECT_EQ(t->gameObject()->name, "VertexPoint" + std::to_string(i));
        // The parent sits at y = 5, so this fails if a marker is placed at the raw mesh
        // coordinates.
        EXPECT_EQ(t->position(), other->transform()->TransformPoint(md->vertices[i].originalPosition));
        EXPECT_EQ(t->localScale, Vector3(0.2f, 0.2f, 0.2f));
        EXPECT_FALSE(t->gameObject()->GetComponent<MeshRenderer>()->enabled());
        EXPECT_EQ(md->vertices[i].selfObject.get(), t->gameObject());
    }
}

using VertexValueHelperTest = DeformerTest;

TEST_F(VertexValueHelperTest, GroupsByMaxDistanceAndMarksPressedGroupsOnly) {
    MakeSlime(2);
    auto* cloth = slime_->AddComponent<Cloth>();
    // One entry for each of the nine vertices. Vertex 3 has distance 5, which is not among the
    // listed values, so its group becomes -1.
    cloth->coefficients = {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 0}, {2, 0}};
    auto* h = slime_->AddComponent<VertexValueHelper>();
    h->cloth = cloth;
    h->clothDistanceValues = {0, 1, 2};
    Engine::Frames(1);
    h->FillArrayValues();
    EXPECT_EQ(h->arrayVertexValues, (std::vector<int>{0, 1, 2, -1, 1, 2, 0, 1, 2}));
    d_->isVertexUnderFinger.assign(9, 0);
    d_->isVertexUnderFinger[3] = d_->isVertexUnderFinger[4] = 1;  // 3 is in no group
    // Vertex 4 belongs to group 1, so only that flag rises. Vertex 3 has group -1, which must not
    // be used as an index.
    h->VVH_LateUpdate();
    EXPECT_EQ(h->arrayIsPressed, (BoolArray{0, 1, 0}));
    d_->isVertexUnderFinger.assign(9, 0);
    // The flags are worked out afresh by each late step, so a lifted finger clears its group.
    h->VVH_LateUpdate();
    EXPECT_EQ(h->arrayIsPressed, (BoolArray{0, 0, 0}));
}

struct CubeRow {
    int x, y, z, roundness;
};

class RoundedCubeTest : public EngineTest, public ::testing::WithParamInterface<CubeRow> {};

TEST_P(RoundedCubeTest, GridSurfaceIsCoveredOnceAndFacesOutward) {
    const CubeRow r = GetParam();
    auto* go = GameObject::Create("Cube");
    auto* cube = go->AddComponent<RoundedCube>();
    cube->xSize = r.x;
    cube->ySize = r.y;
    cube->zSize = r.z;
    cube->roundness = r.roundness;
    cube->Generate();
    const Mesh& m = *cube->mesh;
    EXPECT_EQ(m.name, "Procedural Cube");
    EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh, cube->mesh);
    const int n = RoundedCube::VertexCount(r.x, r.y, r.z);
    ASSERT_EQ(m.vertexCount(), n);
    // Every grid point on the box's surface exactly once.
    std::set<std::tuple<int, int, int>> points;
    // Each vertex colour carries the integer grid coordinates of its vertex, which lets the test
    // look at the grid before rounding. The set drops duplicates, so its size equals n only if no
    // two vertices share a point. A 4x3x2 box has 60 grid points, 6 of them inside, which leaves
    // 54 on the surface.
    for (const Color32& c : cube->cubeUV) points.insert({c.r, c.g, c.b});
    EXPECT_EQ(static_cast<int>(points.size()), n);
    for (auto [x, y, z] : points) EXPECT_TRUE(x == 0 || y == 0 || z == 0 || x == r.x || y == r.y || z == r.z);
    ASSERT_EQ(m.subMeshes.size(), 2u);
    // The order of these lists must match that of sizes and axis below: z faces, x faces, y faces.
    const std::vector<const std::vector<int>*> lists = {&m.triangles, &m.subMeshes[0], &m.subMeshes[1]};
    // Two opposite faces, each quad with two triangles of three indices, give 12 per grid cell:
    // the z faces of a 4x3x2 box need 4 * 3 * 12 = 144.
    const size_t sizes[] = {static_cast<size_t>(r.x * r.y * 12), static_cast<size_t>(r.y * r.z * 12),
                            static_cast<size_t>(r.x * r.z * 12)};
    const Vector3 centre(r.x * 0.5f, r.y * 0.5f, r.z * 0.5f);
    const int axis[] = {2, 0, 1};  // z faces, x faces, y faces
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        const auto& t = *lists[l];
        ASSERT_EQ(t.size(), sizes[l]);
        for (size_t k = 0; k < t.size(); k += 3) {
            for (int a = 0; a < 3; ++a) ASSERT_TRUE(t[k + a] >= 0 && t[k + a] < n);
            // On the grid points, each triangle lies in a face plane of its list's axis and
            // its winding normal points away from the centre.
            Vector3 g[3];
            for (int a = 0; a < 3; ++a) {
                const Color32 c = cube->cubeUV[t[k + a]];
                g[a] = Vector3(c.r, c.g, c.b);
            }
            const Vector3 normal = Vector3::Cross(g[1] - g[0], g[2] - g[0]);
            // A triangle without area has a zero normal and fails here too.
            ASSERT_GT(std::fabs(normal[axis[l]]), 0.0f) << k;
            EXPECT_GT(Vector3::Dot(normal, (g[0] + g[1] + g[2]) / 3 - centre), 0.0f) << k;
        }
    }
    int boxes = 0, capsules = 0;
    for (const auto& c : go->components()) {
        if (auto* b = dynamic_cast<BoxCollider*>(c.get())) {
            ++boxes;
            EXPECT_EQ(b->center, centre);
        }
        if (auto* cap = dynamic_cast<CapsuleCollider*>(c.get())) {
            ++capsules;
            EXPECT_EQ(cap->radius, static_cast<float>(r.roundness));
            // The capsule must span its whole edge from 0: on an edge of length 4 the centre is at
            // 2 and the height is 4.
            EXPECT_EQ(cap->height, cap->center[cap->direction] * 2);
        }
    }
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(capsules, 12);
}

TEST_P(RoundedCubeTest, VerticesSitOnTheRoundedSurface) {
    const CubeRow r = GetParam();
    auto* cube = GameObject::Create("Cube")->AddComponent<RoundedCube>();
    cube->xSize = r.x;
    cube->ySize = r.y;
    cube->zSize = r.z;
    cube->roundness = r.roundness;
    cube->Generate();
    for (size_t i = 0; i < cube->vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const Color32 c = cube->cubeUV[i];
        const Vector3 grid(c.r, c.g, c.b);
        if (r.roundness == 0) {
            EXPECT_EQ(cube->vertices[i], grid);
            EXPECT_EQ(cube->normals[i], Vector3{});
        } else {
            EXPECT_NEAR(cube->normals[i].magnitude(), 1.0f, 1e-5f);
            const float rr = static_cast<float>(r.roundness);
            // The nearest point of the box shrunk by the roundness on every side. For size 6 and
            // roundness 2, grid point (0, 0, 3) gives (2, 2, 3), and the vertex must lie 2 away
            // from it. Where a side is exactly twice the roundness, as y = 2 with roundness 1, the
            // range shrinks to the single value 1.
            const Vector3 inner(Clamp(grid.x, rr, r.x - rr), Clamp(grid.y, rr, r.y - rr), Clamp(grid.z, rr, r.z - rr));
            EXPECT_NEAR((cube->vertices[i] - inner).magnitude(), rr, 1e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundedCubeTest,
                         ::testing::Values(CubeRow{1, 1, 1, 0}, CubeRow{4, 3, 2, 0}, CubeRow{4, 3, 2, 1},
                                           CubeRow{6, 6, 6, 2}, CubeRow{5, 2, 7, 1}),
                         [](const auto& row) {
                             // Gives names such as 4x3x2r1, which differ for each row, as the test
                             // framework requires.
                             const CubeRow& r = row.param;
                             return std::to_string(r.x) + "x" + std::to_string(r.y) + "x" + std::to_string(r.z) + "r" +
                                    std::to_string(r.roundness);
                         });

}  // namespace
}  // namespace gloop::test
