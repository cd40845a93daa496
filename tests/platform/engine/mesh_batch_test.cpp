// Many placements of one mesh as a single mesh: placement maths, one sub-mesh per slot, and
// which streams change when placements move or come and go.
#include "platform/engine/mesh_batch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/engine_fixture.h"
#include "platform/engine/render.h"

namespace gloop {
namespace {

class MeshBatchTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        quad = std::make_shared<Mesh>();
        // A unit square centred on the origin and facing -z. Being off neither axis, its corners
        // give simple expected values: a placement at x = 1 starts at 0.5.
        quad->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        quad->normals.assign(4, Vector3{0, 0, -1});
        quad->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        quad->triangles = {0, 2, 1, 0, 3, 2};
        GameObject* go = GameObject::Create("Batch");
        go->AddComponent<MeshRenderer>();
        batch = go->AddComponent<MeshBatch>();
        batch->SetSourceMesh(quad);
    }
    std::shared_ptr<Mesh> quad;
    MeshBatch* batch = nullptr;
};

TEST_F(MeshBatchTest, EachPlacementIsTheSourceMovedTurnedAndScaledInItsSlotsSubMesh) {
    const Quaternion turn = Quaternion::Euler(0, 0, 90);
    const int a = batch->Add(0, {1, 2, 3}, Quaternion::identity(), {2, 2, 2});
    // Slot 1 is deliberately left out, to show that a gap keeps its place in the sub-mesh list.
    const int b = batch->Add(2, {-1, 0, 0}, turn);
    batch->Flush();
    const Mesh& m = *batch->mesh();
    EXPECT_EQ(batch->GetComponent<MeshFilter>()->sharedMesh.get(), &m) << "the object draws the combined mesh";
    ASSERT_EQ(m.vertexCount(), 8);
    // Copies follow each other in the order they were added, so b's vertices start at 4, after the
    // quad's four.
    for (int k = 0; k < 4; ++k) {
        const Vector3 wantA = Vector3{1, 2, 3} + quad->vertices[k] * 2.0f;
        const Vector3 wantB = Vector3{-1, 0, 0} + turn * quad->vertices[k];
        EXPECT_NEAR(Vector3::Distance(m.vertices[k], wantA), 0, 1e-5f);
        EXPECT_NEAR(Vector3::Distance(m.vertices[4 + k], wantB), 0, 1e-5f);
        // Normals take the placement's rotation but not its position.
        EXPECT_NEAR(Vector3::Distance(m.normals[4 + k], turn * Vector3{0, 0, -1}), 0, 1e-5f);
    }
    EXPECT_EQ(m.uv.size(), 8u);
    // Slot 0 is stored in triangles and slot n in subMeshes[n - 1]. Indices are shifted by the
    // copy's first vertex, so b's 0, 2, 1 become 4, 6, 5.
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 2, 1, 0, 3, 2}));
    ASSERT_EQ(m.subMeshes.size(), 2u) << "slots 0 to 2: slot 1 is empty";
    EXPECT_TRUE(m.subMeshes[0].empty());
    EXPECT_EQ(m.subMeshes[1], (std::vector<int>{4, 6, 5, 4, 7, 6}));
    for (const Vector3& v : m.vertices) {  // the bounds hold every copy
        const Vector3 d = v - m.bounds.center;
        EXPECT_LE(std::fabs(d.x), m.bounds.extents.x + 1e-5f);
        EXPECT_LE(std::fabs(d.y), m.bounds.extents.y + 1e-5f);
        EXPECT_LE(std::fabs(d.z), m.bounds.extents.z + 1e-5f);
    }
    EXPECT_EQ(batch->slotOf(a), 0);
    EXPECT_EQ(batch->slotOf(b), 2);
}

TEST_F(MeshBatchTest, MovingRewritesPositionsOnlyAndComingAndGoingRewritesTheRest) {
    const int a = batch->Add(0, {0, 0, 0}, Quaternion::identity());
    const int b = batch->Add(1, {1, 0, 0}, Quaternion::identity());
    batch->Flush();
    // The reference is kept across later flushes, which works because Flush refills the same mesh
    // object.
    const Mesh& m = *batch->mesh();
    const uint64_t positions = m.positionsVersion, attributes = m.attributesVersion;
    batch->Flush();
    EXPECT_EQ(m.positionsVersion, positions) << "nothing moved, nothing rewritten";
    batch->SetPlacement(a, {0, 5, 0}, Quaternion::identity());
    batch->Flush();
    EXPECT_GT(m.positionsVersion, positions);
    // The version tells a reader which streams to refresh: a move leaves uv and triangles as they
    // were.
    EXPECT_EQ(m.attributesVersion, attributes);
    // The lower edge at -0.5 raised by 5.
    EXPECT_NEAR(m.vertices[0].y, 4.5f, 1e-6f);

    batch->Remove(a);
    EXPECT_FALSE(batch->Contains(a));
    batch->SetPlacement(a, {9, 9, 9}, Quaternion::identity());  // a stale id is ignored
    batch->Flush();
    EXPECT_GT(m.attributesVersion, attributes);
    EXPECT_EQ(m.vertexCount(), 4);
    // b closes up to the front of the buffer: its left edge is 1 - 0.5.
    EXPECT_NEAR(m.vertices[0].x, 0.5f, 1e-6f) << "b is all that is left";
    // Ids are recycled, so one kept after Remove may later name a different placement.
    EXPECT_EQ(batch->Add(0, {}, Quaternion::identity()), a) << "the freed id is used again";
    batch->SetSlot(b, 0);
    batch->Flush();
    // With both copies in slot 0 the empty trailing sub-mesh is dropped, and triangles holds 2 × 6
    // = 12 indices.
    EXPECT_TRUE(m.subMeshes.empty());
    EXPECT_EQ(m.triangles.size(), 12u);
    batch->Clear();
    batch->Flush();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(batch->count(), 0);
}

TEST_F(MeshBatchTest, SlotsBeyondTheLimitAreClampedAndANullSourceDrawsNothing) {
    const int id = batch->Add(1000, {}, Quaternion::identity());
    // Slots count from 0, so the last one allowed is one below the limit.
    EXPECT_EQ(batch->slotOf(id), MeshBatch::kMaxSlots - 1);
    batch->SetSourceMesh(nullptr);
    batch->Flush();
    // Without a source the combined mesh is emptied, while the placements are stored apart from it
    // and remain.
    EXPECT_EQ(batch->mesh()->vertexCount(), 0);
    EXPECT_EQ(batch->count(), 1) << "the placement is kept for a later source";
}

}  // namespace
}  // namespace gloop
