#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "platform/engine/cloth.h"
#include "platform/engine/render.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

class ClothTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* go = GameObject::Create("Slime");
        smr = go->AddComponent<SkinnedMeshRenderer>();
        smr->sharedMesh = std::make_shared<Mesh>();
        smr->sharedMesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        cloth = go->AddComponent<Cloth>();
        // Pinned, free within 0.5, free within 0.1, and one vertex with no coefficient.
        cloth->coefficients = {{0, 0.1f}, {0.5f, 0.1f}, {0.1f, 0}};
        Engine::Frames(1);
    }
    std::vector<Vector3>& Skinned() { return smr->sharedMesh->vertices; }

    SkinnedMeshRenderer* smr = nullptr;
    Cloth* cloth = nullptr;
};

TEST_F(ClothTest, StartsOnTheSkinnedPose) { EXPECT_EQ(cloth->vertices, Skinned()); }

TEST_F(ClothTest, PinnedVerticesFollowExactlyAndFreeOnesStayWithinTheirLimit) {
    const Vector3 jump{3, -2, 1};
    for (int frame = 0; frame < 40; ++frame) {
        for (Vector3& v : Skinned()) v += jump * 0.05f * static_cast<float>((frame % 7) - 3);
        Engine::Frames(1);
        SCOPED_TRACE(frame);
        EXPECT_EQ(cloth->vertices[0], Skinned()[0]);
        EXPECT_EQ(cloth->vertices[3], Skinned()[3]);  // no coefficient: held like a pinned one
        EXPECT_LE(Vector3::Distance(cloth->vertices[1], Skinned()[1]), 0.5f + 1e-5f);
        EXPECT_LE(Vector3::Distance(cloth->vertices[2], Skinned()[2]), 0.1f + 1e-5f);
    }
}

TEST_F(ClothTest, FreeVerticesLagThenSettle) {
    for (Vector3& v : Skinned()) v += Vector3{0.3f, 0, 0};
    Engine::Frames(1);
    const float gap = Vector3::Distance(cloth->vertices[1], Skinned()[1]);
    EXPECT_GT(gap, 0.0f);  // it lags behind a sudden move
    EXPECT_LT(gap, 0.3f);  // yet moves toward it
    Engine::Frames(120);
    EXPECT_LT(Vector3::Distance(cloth->vertices[1], Skinned()[1]), 1e-4f);
}

TEST_F(ClothTest, ReEnabledOrRebuiltClothRestartsFromTheMesh) {
    cloth->SetEnabled(false);
    for (Vector3& v : Skinned()) v += Vector3{0, 0, 0.4f};
    Engine::Frames(1);
    EXPECT_NE(cloth->vertices[1], Skinned()[1]);  // a disabled cloth does not move
    cloth->SetEnabled(true);
    Engine::Frames(1);
    EXPECT_EQ(cloth->vertices, Skinned());

    Skinned().push_back({5, 5, 5});  // a rebuilt mesh with another vertex count
    Engine::Frames(1);
    EXPECT_EQ(cloth->vertices, Skinned());
}

}  // namespace
}  // namespace gloop
