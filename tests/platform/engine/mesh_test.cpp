#include <gtest/gtest.h>

#include "platform/engine/material.h"
#include "platform/engine/mesh.h"

namespace gloop {
namespace {

// Two triangles sharing vertex 0: a large one in the z = 0 plane (normal +z) and a small
// one in the x = 0 plane (normal +x). Area weighting tilts vertex 0 toward +z.
Mesh Hinge() {
    Mesh m;
    m.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, -1}, {0, 1, 0}};
    m.triangles = {0, 1, 2};
    m.subMeshes = {{0, 3, 4}};
    return m;
}

TEST(Mesh, NormalsAreAreaWeightedOverAllSubMeshes) {
    Mesh m = Hinge();
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 5u);
    // Face areas 8 and 0.5: the shared vertex gets (0.5, 0, 8) normalised.
    const Vector3 want = Vector3{0.5f, 0, 8}.normalized();
    EXPECT_NEAR(m.normals[0].x, want.x, 1e-5f);
    EXPECT_NEAR(m.normals[0].z, want.z, 1e-5f);
    EXPECT_EQ(m.normals[1], Vector3(0, 0, 1));
    EXPECT_EQ(m.normals[3], Vector3(1, 0, 0));
}

TEST(Mesh, RecalculateNormalsReusesItsBufferAndSkipsBadIndices) {
    Mesh m = Hinge();
    m.RecalculateNormals();
    const Vector3* buffer = m.normals.data();
    m.vertices[1] = {4, 0, 1};
    m.triangles.insert(m.triangles.end(), {0, 1, 99, -1, 2, 3});  // damaged triangles
    m.RecalculateNormals();
    EXPECT_EQ(m.normals.data(), buffer);
    for (const Vector3& n : m.normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);

    Mesh loose;
    loose.vertices = {{0, 0, 0}, {1, 0, 0}};
    loose.RecalculateNormals();
    EXPECT_EQ(loose.normals[0], Vector3::zero());  // no triangle, no direction
}

// The renderer shades a cloth's positions with the mesh's triangles: the sums must be the
// face normals of those positions, not of the mesh's own vertices.
TEST(Mesh, FaceNormalsFollowTheGivenPositions) {
    const Mesh m = Hinge();
    std::vector<Vector3> moved = m.vertices;
    for (Vector3& p : moved) p = {p.z, p.y, -p.x};  // a quarter turn about y
    std::vector<Vector3> sums(moved.size());
    AccumulateFaceNormals(m, moved, sums);
    // Twice the face areas (8 and 0.5) along the turned normals: +z becomes +x, +x becomes -z.
    EXPECT_EQ(sums[0], Vector3(8, 0, -0.5f) * 2.0f);
    EXPECT_EQ(sums[1], Vector3(16, 0, 0));
    EXPECT_EQ(sums[3], Vector3(0, 0, -1));
}

TEST(Mesh, BoundsCoverTheVerticesAndClearResetsEverything) {
    Mesh m = Hinge();
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds.min(), Vector3(0, 0, -1));
    EXPECT_EQ(m.bounds.max(), Vector3(4, 4, 0));
    const uint64_t pv = m.positionsVersion, av = m.attributesVersion;
    m.Clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_TRUE(m.triangles.empty());
    EXPECT_TRUE(m.subMeshes.empty());
    EXPECT_EQ(m.bounds.size(), Vector3::zero());
    EXPECT_GT(m.positionsVersion, pv);
    EXPECT_GT(m.attributesVersion, av);
}

TEST(Material, InstanceIsAPrivateCopyNamedAfterItsSource) {
    Material shared("Standard");
    shared.name = "Slime";
    shared.SetMainColor(Color::red());
    auto tex = std::make_shared<Texture2D>(1, 1);
    shared.SetMainTexture(tex);
    shared.EnableKeyword("_EMISSION");

    auto inst = shared.Instance();
    EXPECT_EQ(inst->name, "Slime (Instance)");
    EXPECT_EQ(inst->mainTexture(), tex);
    EXPECT_TRUE(inst->IsKeywordEnabled("_EMISSION"));
    inst->SetMainColor(Color::blue());
    inst->SetFloat("_Glossiness", 0.3f);
    EXPECT_EQ(shared.color(), Color::red());
    EXPECT_FALSE(shared.HasProperty("_Glossiness"));
    EXPECT_TRUE(inst->HasProperty("_Glossiness"));
}

TEST(Material, MissingPropertiesReadAsNeutralValues) {
    Material m;
    EXPECT_EQ(m.GetColor("_Nope"), Color::clear());
    EXPECT_EQ(m.GetFloat("_Nope"), 0.0f);
    EXPECT_EQ(m.GetTexture("_Nope"), nullptr);
    EXPECT_EQ(m.GetTextureScale("_Nope"), Vector2(1, 1));
    EXPECT_EQ(m.GetTextureOffset("_Nope"), Vector2(0, 0));
    EXPECT_FALSE(m.HasProperty("_Nope"));
    EXPECT_EQ(m.effectiveRenderQueue(), 2000);
}

}  // namespace
}  // namespace gloop
