/*
 * Checks how a numbered preset from the settings table is turned into a working slime. SetSettings
 * takes the preset, looks up its mesh record, and from both rebuilds the mesh copy, cloth limits,
 * collider, transform and deformer values, leaving cloth and deformer switched off. A separate
 * activation routine on the grid component then switches them on after two frame ends. Other tests
 * go the opposite way, capturing a scene slime into the record, or read a damaged record from
 * JSON.
 */
#include "deform/slime_settings.h"

#include <nlohmann/json.hpp>

#include "deform/additional_settings.h"
#include "deform/deform_fixture.h"
#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "deform/register.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop::test {
namespace {

// A slime object and a two-preset table over a 7 × 7 grid whose outer ring is pinned.
class SlimeSettingsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        slime_ = GameObject::Create("Slime");
        slime_->AddComponent<SkinnedMeshRenderer>();
        cloth_ = slime_->AddComponent<Cloth>();
        deformer_ = slime_->AddComponent<MeshDeformer>();
        grid_ = slime_->AddComponent<Grid>();
        settings_ = GameObject::Create("Settings")->AddComponent<SlimeSettings>();
        effects_ = GameObject::Create("Effects")->AddComponent<AdditionalSettings>();

        MeshSettings m;
        m.name = "grid";
        // Seven vertices per row, 49 in all, so i % 7 is the column and i / 7 the row. The outer
        // ring has 24 of them and 25 lie inside.
        m.mesh = GridMesh(6);
        m.tr_position = {1, 2, 3};
        m.tr_rotation = Quaternion::Euler(90, 0, 0);
        m.tr_scale = {2, 2, 2};
        m.boxColliderCenter = {0, 0, 1};
        m.boxColliderSize = {6, 6, 1};
        const int n = m.mesh->vertexCount();
        for (int i = 0; i < n; ++i) {
            const int x = i % 7, y = i / 7;
            const bool edge = x == 0 || y == 0 || x == 6 || y == 6;
            // Tiny and huge stored distances alike are replaced; only 0 pins.
            m.cloth_maxDistance.push_back(edge ? 0.0f : (i % 2 ? 1e-6f : 1e6f));
            m.cloth_collisionSphereDistance.push_back(0.01f * i);
            m.isVertexBorder->push_back(edge);
        }
        settings_->meshSettings.push_back(m);

        SlimeSetting plain;
        plain.name = "plain";
        plain.springForce = 25;
        plain.cloth_Distance = 0.3f;
        plain.followFinger = 5;
        // Starts as a copy of plain, so the two differ only in name, effect set and water. Both
        // leave meshNumber at its default, which picks the one record above.
        SlimeSetting lively = plain;
        lively.name = "lively";
        lively.additionalSettings = effects_;
        lively.isWater = true;
        lively.waterFactor = 2;
        settings_->slimeSettings = {plain, lively};
    }

    GameObject* slime_ = nullptr;
    Cloth* cloth_ = nullptr;
    MeshDeformer* deformer_ = nullptr;
    Grid* grid_ = nullptr;
    SlimeSettings* settings_ = nullptr;
    AdditionalSettings* effects_ = nullptr;
};

TEST_F(SlimeSettingsTest, ApplyingAPresetRebuildsTheSlimeFromItsMeshPreset) {
    settings_->SetSettings(0);
    const MeshSettings& m = settings_->meshSettings[0];
    ASSERT_EQ(m.csc.size(), m.cloth_maxDistance.size());
    for (size_t i = 0; i < m.csc.size(); ++i) {
        SCOPED_TRACE(i);
        // The preset's cloth_Distance replaces each distance that is not zero: 1e-6 and 1e6 both
        // become 0.3, while the rim keeps 0.
        EXPECT_EQ(m.csc[i].maxDistance, m.cloth_maxDistance[i] == 0 ? 0.0f : 0.3f);
        EXPECT_EQ(m.csc[i].collisionSphereDistance, m.cloth_collisionSphereDistance[i]);
        EXPECT_EQ(cloth_->coefficients[i].maxDistance, m.csc[i].maxDistance);
    }
    EXPECT_EQ(slime_->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(slime_->transform()->localScale, Vector3(2, 2, 2));
    auto* box = slime_->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, Vector3(6, 6, 1));
    auto mesh = slime_->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh, m.mesh);  // a copy: deforming it leaves the preset's asset alone
    EXPECT_EQ(mesh->vertices, m.mesh->vertices);
    EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
    EXPECT_EQ(deformer_->deformingMesh, mesh);
    EXPECT_EQ(deformer_->isVertexBorder, m.isVertexBorder);  // shared, not copied
    EXPECT_EQ(deformer_->springForce, 25);
    // Both stay off after the rebuild until the activation routine has run.
    EXPECT_FALSE(deformer_->enabled());
    EXPECT_FALSE(cloth_->enabled());
    EXPECT_EQ(settings_->currentSettingsIndex, 0);
    EXPECT_EQ(settings_->currentSettings.name, "plain");
}

TEST_F(SlimeSettingsTest, ReapplyingThrowsAwayMotionAndCaptures) {
    settings_->SetSettings(0);
    deformer_->SetEnabled(true);
    Engine::Frames(1);
    // The force takes a world point, and the preset has moved, turned and scaled the slime, so a
    // point near the mesh centre is converted first.
    const Vector3 centre = slime_->transform()->TransformPoint({0.2f, 0.1f, 0.5f});
    for (int f = 0; f < 3; ++f) {
        deformer_->Update();
        deformer_->AddDeformingForce(centre, 0);
        deformer_->LateUpdate();
    }
    // Vertex 24 is row 3, column 3, the middle of the grid. Giving it a speed by hand makes sure
    // there is motion for the second SetSettings to throw away.
    deformer_->vertexVelocities[24] = {1, 1, 1};
    ASSERT_TRUE(deformer_->MeshTouched());
    // The same preset number again: the rebuild must happen even though nothing in the table has
    // changed.
    settings_->SetSettings(0);
    EXPECT_EQ(deformer_->displacedVertices, deformer_->originalVertices);
    for (int i = 0; i < deformer_->vertexCount(); ++i) {
        EXPECT_EQ(deformer_->fingerId[i], -1);
        EXPECT_EQ(deformer_->vertexVelocities[i], Vector3{});
        EXPECT_EQ(deformer_->fingerDelta[i], Vector3{});
    }
}

TEST_F(SlimeSettingsTest, PresetWithoutEffectSetClearsTheDeformersSet) {
    // The preset with effects goes first, so that the plain one has something to clear.
    settings_->SetSettings(1);
    EXPECT_EQ(deformer_->adds.get(), effects_);
    EXPECT_TRUE(deformer_->isWater);
    EXPECT_EQ(deformer_->waterFactor, 2);
    settings_->SetSettings(0);
    EXPECT_EQ(deformer_->adds.get(), nullptr);
    EXPECT_FALSE(deformer_->isWater);
    EXPECT_EQ(deformer_->waterFactor, 2);  // a preset factor of 0 keeps the old one
}

TEST_F(SlimeSettingsTest, ActivationRoutineEnablesClothAndDeformerAfterTwoFrameEnds) {
    settings_->SetSettings(0);
    grid_->ClothActivate_Cor();
    Engine::Frames(1);
    grid_->ClothActivate_Cor();  // a second one meanwhile only enables the same two again
    // After one frame the first routine is only halfway, and starting the second must not hurry
    // it.
    EXPECT_FALSE(deformer_->enabled());
    EXPECT_FALSE(cloth_->enabled());
    Engine::Frames(1);
    EXPECT_TRUE(deformer_->enabled());
    EXPECT_TRUE(cloth_->enabled());
    // Gives the second routine time to finish as well; it must not switch anything off.
    Engine::Frames(2);
    EXPECT_TRUE(deformer_->enabled());
}

TEST_F(SlimeSettingsTest, NumbersOutsideTheTableApplyNothing) {
    settings_->SetSettings(0);
    settings_->slimeSettings.push_back(settings_->slimeSettings[0]);
    // There is only one mesh record, so mesh number 7 points past the end.
    settings_->slimeSettings.back().meshNumber = 7;
    // The table now has three entries: -1 and 3 lie outside it, while 2 is a valid entry whose
    // mesh is not. Each must leave preset 0 in place and warn once.
    for (int n : {-1, 3, 2}) {
        SCOPED_TRACE(n);
        Log::Clear();
        settings_->SetSettings(n);
        EXPECT_EQ(settings_->currentSettingsIndex, 0);
        EXPECT_EQ(Log::Warnings().size(), 1u);
    }
}

TEST_F(SlimeSettingsTest, SetSettingsMessageAppliesAPresetByNumber) {
    // The message carries the number, so other objects can pick a preset without knowing the
    // settings type.
    settings_->gameObject()->SendMessage("SetSettings", MessageArg(1));
    EXPECT_EQ(settings_->currentSettingsIndex, 1);
    EXPECT_TRUE(Log::Warnings().empty());
}

TEST_F(SlimeSettingsTest, CaptureWithoutBoxColliderReportsAndKeepsWhatWasCaptured) {
    settings_->SetSettings(0);
    // Removed at once and not at the end of the frame, so the capture below already finds no
    // collider.
    DestroyImmediate(slime_->GetComponent<BoxCollider>());
    settings_->cloth = cloth_;
    cloth_->coefficients.assign(49, ClothSkinningCoefficient{0.5f, 0.1f});
    // A captured distance of 0 is what marks a vertex as border, so vertex 3 alone should be
    // pinned.
    cloth_->coefficients[3].maxDistance = 0;
    slime_->transform()->SetPosition({4, 5, 6});
    settings_->SaveClothSettings();
    ASSERT_EQ(Log::Errors().size(), 1u);
    EXPECT_EQ(Log::Errors()[0], "Box Collider Is NULL");
    const MeshSettings& m = settings_->meshSettings[0];
    // The transform and cloth values are stored despite the missing collider, so the error does
    // not undo the rest of the capture.
    EXPECT_EQ(m.tr_position, Vector3(4, 5, 6));
    EXPECT_TRUE((*m.isVertexBorder)[3]);
    EXPECT_FALSE((*m.isVertexBorder)[0]);
    EXPECT_EQ(m.cloth_maxDistance[3], 0.0f);
    EXPECT_EQ(m.boxColliderSize, Vector3(6, 6, 1));  // from before: not captured
}

TEST_F(SlimeSettingsTest, DamagedMeshRecordIsFittedToTheMeshAndPinsTheUnknown) {
    // Three cloth entries for a 49-vertex mesh: the record is fitted, padding pins.
    std::string meshPath = "SlimeMeshes/Blob";
    nlohmann::json record = {{"name", "short"}, {"mesh", meshPath}, {"cloth_maxDistance", {1, 1, 0}}};
    MeshSettings m = ReadMeshSettings(record, "test record");
    ASSERT_NE(m.mesh, nullptr);
    const size_t n = m.mesh->vertices.size();
    EXPECT_EQ(m.cloth_maxDistance.size(), n);
    EXPECT_EQ(m.cloth_collisionSphereDistance.size(), n);
    ASSERT_EQ(m.isVertexBorder->size(), n);
    // The three stored entries keep their meaning: entry 0 is 1 and stays free, entry 2 is 0 and
    // pins its vertex.
    EXPECT_FALSE((*m.isVertexBorder)[0]);
    EXPECT_TRUE((*m.isVertexBorder)[2]);
    // The last vertex has no stored entry. It is filled up as pinned, so a vertex of unknown state
    // holds still and does not hang loose.
    EXPECT_TRUE((*m.isVertexBorder)[n - 1]);
    EXPECT_FALSE(Log::Warnings().empty());
}

}  // namespace
}  // namespace gloop::test
