// Level materials and lights as records: capture, apply, the texture and material lookups,
// the smoothness exchange, the keyword warning and the light type rules.
#include "lattice/material_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/engine_fixture.h"
#include "lattice/light_data.h"
#include "lattice/missing_element_exception.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"

namespace gloop {
namespace {

// Checks the records that carry material and light settings between stored levels and engine
// objects. The usual path is to fill a record by hand or capture it from a live object, apply it
// to a fresh target, and then compare the target and the log. Logged searches all lines for one
// that equals the text exactly, so it tolerates other messages around it, while the checks for an
// empty log do not. The light tests run one rule table and one range sweep, and the serializable
// value types are tested last, without the engine fixture.
bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l == text) return true;
    return false;
}

// Adds nothing to the engine fixture, but the tests rely on starting with an empty log, since
// several of them expect no warning at all.
class MaterialDataTest : public test::EngineTest {};

// Capture drops the " (Instance)" suffix, because the bare name is what the material is loaded by.
// The way round is "LevelSlime (Instance)", then "LevelSlime" in the record, then the resource of
// that name, then a new copy that carries the suffix again.
TEST_F(MaterialDataTest, CaptureNamesTheBaseOfAPrivateCopySoTheBaseIsLoadedAgain) {
    std::shared_ptr<Material> base = Resources::Load<Material>("DefaultMaterials/LevelSlime");
    ASSERT_TRUE(base);
    std::shared_ptr<Material> copy = base->Instance();
    ASSERT_EQ(copy->name, "LevelSlime (Instance)");
    MaterialData data(copy.get());
    EXPECT_EQ(data.name, "LevelSlime");
    EXPECT_EQ(data.mainTx, "LatticeSwirl");
    // Changing the texture name after capture makes the result differ from the base, so a write
    // that reached the shared material would show up below.
    data.mainTx = "Galaxy";
    std::shared_ptr<Material> got = data.GetMaterial();
    ASSERT_TRUE(got);
    EXPECT_NE(got, base) << "the shared resource is never handed out";
    EXPECT_EQ(got->name, "LevelSlime (Instance)");
    ASSERT_TRUE(got->mainTexture());
    EXPECT_EQ(got->mainTexture()->name, "Galaxy");
    EXPECT_EQ(base->mainTexture()->name, "LatticeSwirl") << "the base material is unchanged";
    EXPECT_TRUE(Log::Warnings().empty());
}

TEST_F(MaterialDataTest, ThePlayersPictureWinsOverAMissingNamedTextureAndAnEmptyNameIsNoTexture) {
    // The unequal sides, 3 by 5, show that the texture really came from the PNG bytes and that
    // width and height were not exchanged.
    Texture2D picture(3, 5, Color(0.2f, 0.4f, 0.6f, 1));
    MaterialData data;
    data.mainTx = "NoSuchTexture";
    data.userTexturePng = picture.EncodeToPNG();
    Material mat;
    data.Apply(&mat);
    ASSERT_TRUE(mat.mainTexture());
    EXPECT_EQ(mat.mainTexture()->width(), 3);
    EXPECT_EQ(mat.mainTexture()->height(), 5);
    // The decoded picture takes the name held in the record, so a later capture by name still
    // finds the same text.
    EXPECT_EQ(mat.mainTexture()->name, "NoSuchTexture");
    EXPECT_EQ(mat.mainTexture()->wrapMode, WrapMode::Clamp);
    EXPECT_TRUE(Log::Warnings().empty()) << "nothing is looked up, so nothing is missing";

    MaterialData none;
    Material other;
    // The target starts with a texture so that the check proves Apply removes it, rather than
    // leaving the slot as it found it.
    other.SetMainTexture(std::make_shared<Texture2D>(2, 2));
    none.Apply(&other);
    EXPECT_FALSE(other.mainTexture());
    EXPECT_TRUE(Log::Warnings().empty());

    // Damaged bytes fall back on the name, and that is what gets reported.
    MaterialData damaged;
    damaged.mainTx = "NoSuchTexture";
    // Three bytes cannot be a PNG, so decoding fails and the lookup by name takes over. That name
    // is unknown too, which ends in no texture and one reported name.
    damaged.userTexturePng = {1, 2, 3};
    Material third;
    damaged.Apply(&third);
    EXPECT_FALSE(third.mainTexture());
    EXPECT_TRUE(Logged(Log::Warnings(), "Missing Texture: NoSuchTexture"));
}

TEST_F(MaterialDataTest, TexturesAreLookedUpInTheLevelTexturesThenTheDecorationPictures) {
    // The wrap mode tells which of the two places answered: a level texture repeats, while a
    // decoration picture is clamped.
    std::shared_ptr<Texture2D> level = MaterialData::LoadTexture("Glitter");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->wrapMode, WrapMode::Repeat) << "level textures tile";
    std::shared_ptr<Texture2D> deco = MaterialData::LoadTexture("Bead3");
    ASSERT_TRUE(deco);
    EXPECT_EQ(deco->wrapMode, WrapMode::Clamp) << "a decoration keeps its transparent surround";
    // An empty name means no texture was wanted, so it gives null without a warning. An unknown
    // name such as Bead99 gives null as well, but is reported.
    EXPECT_FALSE(MaterialData::LoadTexture(""));
    EXPECT_TRUE(Log::Warnings().empty());
    EXPECT_FALSE(MaterialData::LoadTexture("Bead99"));
    EXPECT_TRUE(Logged(Log::Warnings(), "Missing Texture: Bead99"));
}

TEST_F(MaterialDataTest, AMissingMaterialIsReportedTwiceAndGivesNothing) {
    MaterialData data;
    // The empty name has to be handled before the lookup, since otherwise every record without a
    // material would fill the log.
    EXPECT_FALSE(data.GetMaterial()) << "an empty name is no material";
    EXPECT_TRUE(Log::Warnings().empty());
    data.name = "NoSuchMaterial";
    EXPECT_FALSE(data.GetMaterial());
    EXPECT_TRUE(Logged(Log::Warnings(), "Missing Material: NoSuchMaterial"));
    // The second message holds the full resource path, where the first has only the bare name.
    EXPECT_TRUE(Logged(Log::Warnings(), "Unable to load material: DefaultMaterials/NoSuchMaterial"));
}

TEST_F(MaterialDataTest, SwitchingAKeywordOffThatWasOnWarnsAndSwitchesIt) {
    Material mat;
    // The keyword is turned on first because the warning depends on a change from on to off; the
    // default record wants it off.
    mat.EnableKeyword("_DETAIL_MULX2");
    MaterialData().Apply(&mat);
    EXPECT_FALSE(mat.IsKeywordEnabled("_DETAIL_MULX2"));
    EXPECT_TRUE(
        Logged(Log::Warnings(), "Keyword was not previously enabled. This will probably not work on a mobile device"));
    EXPECT_TRUE(mat.IsKeywordEnabled("_NORMALMAP"));

    // The warning from the first half is still in the log and would fail the empty check below.
    Log::Clear();
    Material plain;  // no keyword on, no detail texture: nothing changes, nothing is said
    MaterialData().Apply(&plain);
    EXPECT_TRUE(Log::Warnings().empty());
}

// The pair trades places on the way through a record: 0.3 in _GlossMapScale arrives in
// _Glossiness, and 0.8 goes the other way. _Shininess follows the new _Glossiness value, 0.3.
// Stored levels go through the same Apply, so straightening the exchange would change how they
// look.
TEST_F(MaterialDataTest, CaptureAndApplyExchangeTheTwoSmoothnessValues) {
    Material source;
    source.SetFloat("_GlossMapScale", 0.3f);
    source.SetFloat("_Glossiness", 0.8f);
    source.SetFloat("_Metallic", 0.25f);
    source.SetFloat("_BumpScale", 1.5f);
    // Offset and scale use unequal parts, so swapping x with y, or offset with scale, would be
    // noticed.
    source.SetTextureOffset("_MainTex", {0.1f, 0.2f});
    source.SetTextureScale("_MainTex", {2, 3});
    source.EnableKeyword("_EMISSION");
    source.SetColor("_EmissionColor", {0.5f, 0.1f, 0, 1});
    MaterialData data(&source);
    Material target;
    data.Apply(&target);
    EXPECT_FLOAT_EQ(target.GetFloat("_GlossMapScale"), 0.8f);
    EXPECT_FLOAT_EQ(target.GetFloat("_Glossiness"), 0.3f);
    EXPECT_FLOAT_EQ(target.GetFloat("_Shininess"), 0.3f);
    EXPECT_FLOAT_EQ(target.GetFloat("_Metallic"), 0.25f);
    EXPECT_FLOAT_EQ(target.GetFloat("_BumpScale"), 1.5f);
    EXPECT_EQ(target.GetTextureOffset("_MainTex"), Vector2(0.1f, 0.2f));
    EXPECT_EQ(target.GetTextureScale("_MainTex"), Vector2(2, 3));
    EXPECT_TRUE(target.IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(target.GetColor("_EmissionColor"), Color(0.5f, 0.1f, 0, 1));
}

// Which colour is captured depends on the shader. Both sources have a red main colour and a green
// _EmisColor: the particle material yields green and the standard one red.
TEST_F(MaterialDataTest, TheParticleShaderKeepsItsColourInEmisColor) {
    Material particles(MaterialData::kParticleShader);
    particles.SetMainColor({1, 0, 0, 1});
    particles.SetColor("_EmisColor", {0, 1, 0, 1});
    EXPECT_EQ(static_cast<Color>(MaterialData(&particles).color), Color(0, 1, 0, 1));
    Material standard;
    standard.SetMainColor({1, 0, 0, 1});
    standard.SetColor("_EmisColor", {0, 1, 0, 1});
    EXPECT_EQ(static_cast<Color>(MaterialData(&standard).color), Color(1, 0, 0, 1));
    Material target;
    // The record has room for one colour, so the particle material's red main colour is not
    // carried over, and the target ends up green in both places.
    MaterialData(&particles).Apply(&target);
    EXPECT_EQ(target.GetColor("_EmisColor"), Color(0, 1, 0, 1)) << "Apply writes both colours";
    EXPECT_EQ(target.color(), Color(0, 1, 0, 1));
}

TEST_F(MaterialDataTest, AnEnabledSwitchRaisesInsteadOfWarning) {
    // The switch is static and shared by all tests in the process, so it has to be put back.
    // EXPECT_THROW does not leave the test when it fails, so the reset below is reached either
    // way.
    MissingElementException::isEnabled = true;
    EXPECT_THROW(MaterialData::LoadTexture("NoSuchTexture"), MissingElementException);
    MissingElementException::isEnabled = false;
    EXPECT_NO_THROW(MaterialData::LoadTexture("NoSuchTexture"));
}

// ---- lights -------------------------------------------------------------------------------

class LightDataTest : public test::EngineTest {
protected:
    Light* MakeLight(LightType type) {
        GameObject* go = GameObject::Create("DirectionalLight");
        auto* l = go->AddComponent<Light>();
        l->type = type;
        return l;
    }
};

TEST_F(LightDataTest, IntensityAndTurnFollowThePairOfTypes) {
    // Any rotation other than identity would do, as long as it differs from the (10, -8, 0) turn
    // that Apply may set.
    const Quaternion turned = Quaternion::Euler(30, 10, 0);
    // One case of the rule table: the stored values, the type of the light they are applied to,
    // and the expected outcome.
    struct Row {
        const char* name;
        int32_t recordType;
        LightType lightType;
        float intensity;
        Vector3 position;
        bool identityRotation;
        float expectedIntensity;
        bool expectTurn;  // to (10, -8, 0)
        bool expectError;
    };
    // Position (0, 3, -4) is 5 away from the origin, and 2.0 * 4 / 5 gives the expected 1.6. At
    // distance 1 the same sum is 8, which is capped at 1.7; at distance 100 it is 0.08, which is
    // raised to 0.5. The turn to (10, -8, 0) is expected only for a point record on a directional
    // light whose stored rotation is identity.
    const Row rows[] = {
        {"same type: as stored",
         LightData::kDirectional,
         LightType::Directional,
         1.3f,
         {0, 4, -8},
         false,
         1.3f,
         false,
         false},
        {"point on directional, unturned: turned, 4 / distance",
         LightData::kPoint,
         LightType::Directional,
         2.0f,
         {0, 3, -4},
         true,
         1.6f,
         true,
         false},
        {"point on directional, turned: keeps its turn",
         LightData::kPoint,
         LightType::Directional,
         2.0f,
         {0, 3, -4},
         false,
         1.6f,
         false,
         false},
        {"point on directional, near: capped at 1.7",
         LightData::kPoint,
         LightType::Directional,
         2.0f,
         {0, 0, -1},
         true,
         1.7f,
         true,
         false},
        {"point on directional, far: at least 0.5",
         LightData::kPoint,
         LightType::Directional,
         2.0f,
         {0, 0, -100},
         true,
         0.5f,
         true,
         false},
        {"directional on point: at least 0.5",
         LightData::kDirectional,
         LightType::Point,
         3.0f,
         {0, 0, -5},
         true,
         0.5f,
         false,
         false},
        {"spot on directional: unsupported",
         LightData::kSpot,
         LightType::Directional,
         0.7f,
         {0, 0, -5},
         true,
         0.7f,
         false,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Errors are counted per row, so the lines of the row before must go first.
        Log::Clear();
        Light* light = MakeLight(r.lightType);
        LightData data;
        data.lightType = r.recordType;
        data.lightIntensity = r.intensity;
        data.lightColor = SerializableColor(1, 0.5f, 0.25f, 1);
        data.lightLocalPos = r.position;
        data.lightLocalRotation = r.identityRotation ? Quaternion::identity() : turned;
        data.Apply(light);
        EXPECT_NEAR(light->intensity, r.expectedIntensity, 1e-5f);
        EXPECT_EQ(light->type, r.lightType) << "the light keeps its own type";
        EXPECT_EQ(light->color, Color(1, 0.5f, 0.25f, 1));
        EXPECT_EQ(light->transform()->localPosition, r.position);
        // Without the special turn, the stored rotation must arrive unchanged, whether it is
        // identity or not.
        const Quaternion want =
            r.expectTurn ? Quaternion::Euler(10, -8, 0) : (r.identityRotation ? Quaternion::identity() : turned);
        const Quaternion got = light->transform()->localRotation;
        EXPECT_NEAR(std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1.0f, 1e-5f);
        // An unsupported pair still applies colour, position and intensity; the error comes on top
        // and does not stop the rest.
        EXPECT_EQ(Log::Errors().size(), r.expectError ? 1u : 0u);
        if (r.expectError) {
            EXPECT_EQ(Log::Errors()[0], "Unsupported light types: (lightType=Spot, l.type=Directional");
        }
        Destroy(light->gameObject());
    }
}

TEST_F(LightDataTest, AStoredPointLightNeverLeavesTheDirectionalRange) {
    Light* light = MakeLight(LightType::Directional);
    // The sweep includes distance 0, where dividing by the distance gives infinity, or NaN when
    // the intensity is 0 as well. A NaN fails both comparisons below, so the limits have to hold
    // there too.
    for (float intensity : {0.0f, 0.1f, 1.0f, 3.0f, 8.0f})
        for (float z : {0.0f, -0.05f, -0.5f, -2.0f, -10.0f, -1000.0f}) {
            LightData data;
            data.lightType = LightData::kPoint;
            data.lightIntensity = intensity;
            data.lightLocalPos = Vector3(0, 0, z);
            data.Apply(light);
            EXPECT_GE(light->intensity, 0.5f) << intensity << " at " << z;
            EXPECT_LE(light->intensity, 1.7f) << intensity << " at " << z;
        }
}

TEST_F(LightDataTest, CaptureReadsTheLightAndNoLightIsLeftAlone) {
    Light* light = MakeLight(LightType::Point);
    light->intensity = 0.9f;
    light->transform()->localPosition = {1, 2, 3};
    LightData data(light);
    EXPECT_EQ(data.lightType, LightData::kPoint);
    EXPECT_FLOAT_EQ(data.lightIntensity, 0.9f);
    EXPECT_EQ(static_cast<Vector3>(data.lightLocalPos), Vector3(1, 2, 3));
    // A null light must be accepted without a crash and without an error, so a caller need not
    // check for one first.
    data.Apply(nullptr);
    EXPECT_TRUE(Log::Errors().empty());
}

TEST(SerializableTest, ConversionsAndTextForms) {
    const SerializableColor c(Color32{255, 0, 51, 255});
    // The byte 51 becomes 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_EQ(SerializableColor(0.5f, 0.25f, 1, 1).ToString(), "Color(0.5, 0.25, 1, 1)");
    // A vector has three parts, so the alpha of 0.4 is lost here and comes back as 1.
    const SerializableVector3 fromColour(Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(static_cast<Color>(fromColour), Color(0.1f, 0.2f, 0.3f, 1)) << "a vector is an opaque colour";
    EXPECT_EQ(SerializableVector3(Vector2(1, 2)).z, 0.0f);
    // Whole numbers are printed without a decimal part, and the vector form uses square brackets
    // where the colour form has its type name.
    EXPECT_EQ(SerializableVector3(1, -2.5f, 3).ToString(), "[1, -2.5, 3]");
    EXPECT_EQ(static_cast<Vector2>(SerializableVector3(4, 5, 6)), Vector2(4, 5));
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(static_cast<Quaternion>(SerializableQuaternion(q)), q);
}

}  // namespace
}  // namespace gloop
