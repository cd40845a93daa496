// Smoothing factor, name cleaning, blend modes and the small scene components.
#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/time.h"
#include "util/game_utils.h"
#include "util/scene_components.h"

namespace gloop {
namespace {

// The expected values follow 1 - (1 - rate)^(fps * dt), which makes smoothing independent of frame
// length. A rate of 0.1 at 60 fps over 1/30 s covers two reference frames: 1 - 0.9 * 0.9 = 0.19.
TEST(GameUtils, LerpTimeFactorMatchesThePerFrameRateAtAnyFrameTime) {
    struct Row {
        float rate, fps, dt, expected;
    };
    // Rates 0 and 1 are the fixed ends: no frame time may change them, not even a dt of 0 with
    // rate 1.
    const Row rows[] = {
        {0.1f, 60, 1.0f / 60, 0.1f},  {0.1f, 60, 1.0f / 30, 0.19f},
        {0.1f, -1, 1.0f / 30, 0.19f},  // -1 picks the reference rate
        {0.5f, 30, 1.0f / 30, 0.5f},  {0.0f, 60, 5.0f, 0.0f},
        {1.0f, 60, 0.0f, 1.0f},       {1.0f, 60, 123.0f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rate << " " << r.fps << " " << r.dt);
        EXPECT_NEAR(GameUtils::LerpTimeFactor(r.rate, r.fps, r.dt), r.expected, 1e-5);
    }
}

// The cut is at the first opening bracket, so "Cup(1)(Clone)" gives "Cup", and spaces are trimmed
// afterwards. A name that starts with a bracket comes out empty.
TEST(GameUtils, CleanObjNameKeepsWhatComesBeforeTheBracketTrimmed) {
    const std::pair<const char*, const char*> rows[] = {
        {"Slime (Clone)", "Slime"}, {"  Glitter  ", "Glitter"}, {"(x)", ""},
        {"Plain", "Plain"},         {"Cup(1)(Clone)", "Cup"},   {"", ""},
    };
    for (auto& [in, out] : rows) EXPECT_EQ(GameUtils::CleanObjName(in), out) << in;
}

// One material passes through all the modes in turn, so each change must also clear what the
// previous mode left behind, keywords above all.
TEST(StandardShaderUtils, BlendModesSetTheWholeTableAndCutoutThenOpaqueUndoesCutout) {
    Material m;
    StandardShaderUtils::ChangeRenderMode(m, StandardShaderUtils::BlendMode::Fade);
    EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m.GetInt("_DstBlend"), 10);
    EXPECT_EQ(m.GetInt("_ZWrite"), 0);
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(m.renderQueue, 3000);
    StandardShaderUtils::ChangeRenderMode(m, StandardShaderUtils::BlendMode::Transparent);
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    EXPECT_EQ(m.GetInt("_SrcBlend"), 1);
    StandardShaderUtils::ChangeRenderMode(m, StandardShaderUtils::BlendMode::Cutout);
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(m.renderQueue, 2450);
    StandardShaderUtils::ChangeRenderMode(m, StandardShaderUtils::BlendMode::Opaque);
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    EXPECT_EQ(m.renderQueue, -1);
    EXPECT_EQ(m.GetInt("_ZWrite"), 1);
    // A value that names no mode must leave the material with the opaque settings it already has.
    StandardShaderUtils::ChangeRenderMode(m, static_cast<StandardShaderUtils::BlendMode>(7));
    EXPECT_EQ(m.renderQueue, -1);
    EXPECT_EQ(m.GetInt("_DstBlend"), 0);
}

using SceneComponentsTest = test::EngineTest;

TEST_F(SceneComponentsTest, OffsetScrollerWrapsAndRestoresTheSharedMaterial) {
    GameObject* go = GameObject::Create("Belt");
    auto* r = go->AddComponent<MeshRenderer>();
    auto mat = std::make_shared<Material>();
    // Both parts are non-zero, so the test can tell which are kept: x stays while scrolling, and y
    // is replaced by time * speed rather than added to.
    mat->SetTextureOffset("_MainTex", {0.3f, 0.1f});
    r->SetSharedMaterial(mat);
    auto* s = go->AddComponent<OffsetScroller>();
    s->scrollSpeed = 0.25f;
    // 2 s * 0.25 = half a turn. At 4 s the product is 1, which wraps to 0.
    Engine::Frames(120);  // time 2 s
    EXPECT_NEAR(mat->GetTextureOffset("_MainTex").y, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(mat->GetTextureOffset("_MainTex").x, 0.3f);
    Engine::Frames(120);  // time 4 s: a whole turn, exactly
    EXPECT_EQ(mat->GetTextureOffset("_MainTex").y, 0.0f);
    // The material is shared, so the scrolled offset would outlive the component unless disabling
    // it put the starting offset back.
    s->SetEnabled(false);
    EXPECT_EQ(mat->GetTextureOffset("_MainTex"), Vector2(0.3f, 0.1f));
}

TEST_F(SceneComponentsTest, FreezeRotationHoldsWorldRotationUnderARotatingParent) {
    GameObject* parent = GameObject::Create("Spinner");
    GameObject* child = GameObject::Create("Label");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<FreezeRotation>();
    // Turned after the component is added, so the rotation to hold is the unrotated one. Without
    // the component the child would inherit the 40 degrees, giving w of about 0.94 and z of about
    // 0.34.
    parent->transform()->localRotation = Quaternion::AngleAxis(40, Vector3::forward());
    Engine::Frames(1);
    Quaternion q = child->transform()->rotation();
    EXPECT_NEAR(q.w, 1, 1e-5);
    EXPECT_NEAR(q.z, 0, 1e-5);
}

}  // namespace
}  // namespace gloop
