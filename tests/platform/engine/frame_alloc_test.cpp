// The frame loop itself allocates nothing once objects, routines and input have settled.
#include <gtest/gtest.h>

#include "common/alloc_counter.h"
#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "platform/engine/physics.h"
#include "platform/engine/routine.h"

namespace gloop {
namespace {

class Busy : public Behaviour {
public:
    int ticks = 0;
    int hits = 0;
    void Update() override {
        ++ticks;
        // What a touch driver does every frame: find the camera, cast into the colliders.
        RaycastHit hit;
        if (Camera::main() && Physics::Raycast(Camera::main()->ScreenPointToRay({360, 640, 0}), hit)) ++hits;
    }
    void LateUpdate() override { ++ticks; }
};

using FrameAllocTest = test::EngineTest;

TEST_F(FrameAllocTest, SteadyFramesWithTouchesRoutinesAndRayCastsAllocateNothing) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = {0, 0, -10};
    cam->AddComponent<Camera>();
    GameObject::Create("Box")->AddComponent<BoxCollider>();
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Obj");
        auto* b = go->AddComponent<Busy>();
        StartRoutine(b, [] { return Wait::NextFrame(); });
        StartRoutine(b, [] { return Wait::EndOfFrame(); });
        StartRoutine(b, [] { return Wait::Seconds(0.1f); });
    }
    InputFrame input;
    input.fingers.push_back({0, TouchPhase::Moved, {100, 100}, {100, 100}, false});
    input.fingers.push_back({1, TouchPhase::Moved, {300, 500}, {300, 500}, false});
    for (int i = 0; i < 5; ++i) Engine::Frame(input);  // warm-up: lists reach their sizes
    test::AllocationScope scope;
    for (int i = 0; i < 60; ++i) Engine::Frame(input);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(static_cast<Busy*>(GameObject::Find("Obj")->GetComponent<Busy>())->hits, 0);
}

// The renderer reads a dozen properties per draw by literal name, some too long for the
// small-string buffer ("_MetallicGlossMap", "_ALPHAPREMULTIPLY_ON").
TEST(MaterialAlloc, ReadingPropertiesByLiteralNameAllocatesNothing) {
    Material m;
    m.SetFloat("_MetallicGlossMapStrength", 0.25f);
    m.SetColor("_EmissionColorOfTheSurface", Color::white());
    m.SetTexture("_DetailAlbedoMap", nullptr);
    m.EnableKeyword("_ALPHAPREMULTIPLY_ON");
    test::AllocationScope scope;
    float sum = m.GetFloat("_MetallicGlossMapStrength") + m.GetColor("_EmissionColorOfTheSurface").r;
    sum += m.GetTextureScale("_DetailAlbedoMap").x + m.GetTextureOffset("_DetailAlbedoMap").x;
    const bool found = m.HasProperty("_MetallicGlossMapStrength") && !m.HasProperty("_NoSuchLongPropertyName") &&
                       m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON") && !m.GetTexture("_DetailAlbedoMap");
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_FLOAT_EQ(sum, 2.25f);
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace gloop
