#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/engine_fixture.h"
#include "platform/engine/cloth.h"
#include "platform/engine/render.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

// A (cells + 1)² grid of spacing 1 with a shallow dome, wound toward -z, border pinned.
std::shared_ptr<Mesh> DomeGrid(int cells, std::vector<ClothSkinningCoefficient>& coefficients, float limit) {
    auto mesh = std::make_shared<Mesh>();
    const int row = cells + 1;
    coefficients.clear();
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x) {
            const float u = 2.0f * x / cells - 1, v = 2.0f * y / cells - 1;
            mesh->vertices.push_back({x - cells * 0.5f, y - cells * 0.5f, -(1 - u * u) * (1 - v * v)});
            const bool border = x == 0 || y == 0 || x == cells || y == cells;
            coefficients.push_back({border ? 0.0f : limit, 1.0f});
        }
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * row + x;
            mesh->triangles.insert(mesh->triangles.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
        }
    return mesh;
}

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

    /// Replaces the mesh with a domed grid whose free vertices may stray `limit`.
    void UseGrid(int cells, float limit) {
        smr->sharedMesh = DomeGrid(cells, cloth->coefficients, limit);
        rest = smr->sharedMesh->vertices;
        Engine::Frames(1);
    }

    SkinnedMeshRenderer* smr = nullptr;
    Cloth* cloth = nullptr;
    std::vector<Vector3> rest;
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
        EXPECT_LE(Vector3::Distance(cloth->vertices[1], Skinned()[1]), 0.5f);
        EXPECT_LE(Vector3::Distance(cloth->vertices[2], Skinned()[2]), 0.1f);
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

TEST_F(ClothTest, RestStaysExactlyAtRest) {
    UseGrid(12, 2.0f);
    Engine::Frames(300);
    EXPECT_EQ(cloth->vertices, rest);
}

TEST_F(ClothTest, SmoothsAPinchWithinTheLimitAndNeverBeyond) {
    // One vertex pulled far up out of the dome: the cloth spreads the pinch over its
    // neighbours, but no vertex leaves its sphere around the skinned pose, and the pinned
    // border stays exactly on it, in every frame of the pull and the release.
    UseGrid(12, 0.6f);
    const int centre = 6 * 13 + 6;
    for (int frame = 0; frame < 240; ++frame) {
        SCOPED_TRACE(frame);
        Skinned() = rest;
        if (frame < 120) Skinned()[centre].z -= std::min(frame, 30) * 0.1f;
        Engine::Frames(1);
        for (size_t i = 0; i < rest.size(); ++i) {
            const float limit = cloth->coefficients[i].maxDistance;
            if (limit == 0) ASSERT_EQ(cloth->vertices[i], Skinned()[i]) << i;
            else ASSERT_LE(Vector3::Distance(cloth->vertices[i], Skinned()[i]), limit) << i;
        }
        if (frame == 119) {
            // Held 3 units up, the vertex itself sits at its 0.6 limit and its ring is raised
            // with it, so the spike is spread.
            EXPECT_NEAR(Vector3::Distance(cloth->vertices[centre], Skinned()[centre]), 0.6f, 1e-3f);
            EXPECT_LT(cloth->vertices[centre + 1].z, rest[centre + 1].z - 0.2f);
        }
    }
    Engine::Frames(240);
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(Vector3::Distance(cloth->vertices[i], rest[i]), 0, 1e-4f);
}

TEST_F(ClothTest, SameInputGivesTheSameSurface) {
    auto run = [&](std::vector<Vector3>& out) {
        UseGrid(10, 1.5f);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        for (int frame = 0; frame < 200; ++frame) {
            for (size_t i = 0; i < rest.size(); ++i)
                if (cloth->coefficients[i].maxDistance > 0)
                    Skinned()[i] = rest[i] + Vector3{jitter(random), jitter(random), jitter(random)};
            Engine::Frames(1);
        }
        out = cloth->vertices;
    };
    std::vector<Vector3> a, b;
    run(a);
    run(b);
    EXPECT_EQ(a, b);
}

TEST_F(ClothTest, OddLongAndZeroFrameTimesStillKeepTheLimits) {
    // A frame time that is no multiple of the sub-step, the longest frame the clock gives,
    // and a paused frame (no step at all): each ends inside the limits of its pose.
    UseGrid(8, 1.0f);
    for (float dt : {1.0f / 45.0f, 1.0f / 3.0f, 0.0f, 0.0f}) {
        SCOPED_TRACE(dt);
        Skinned()[40].z -= 0.5f;
        cloth->Simulate(dt);
        for (const Vector3& v : cloth->vertices) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
        EXPECT_LE(Vector3::Distance(cloth->vertices[40], Skinned()[40]), 1.0f);
    }
}

}  // namespace
}  // namespace gloop
