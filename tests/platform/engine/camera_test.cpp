// Camera projections, main-camera choice, material instancing, audio sources and the
// platform components' scene fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "platform/engine/audio.h"
#include "platform/engine/cloth.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

// The tolerance applies to each axis separately, and EXPECT rather than ASSERT lets one failure
// report all three.
void ExpectNear(Vector3 a, Vector3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public test::EngineTest {
protected:
    Camera* MakeCamera(const char* name, Vector3 pos, Vector3 euler) {
        GameObject* go = GameObject::Create(name);
        go->transform()->localPosition = pos;
        go->transform()->localRotation = Quaternion::Euler(euler);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripAndLieOnTheRay) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        // Off the origin and turned about all three axes, so that a swapped axis or a wrong sign
        // cannot cancel out.
        Camera* cam = MakeCamera("Cam", {1, 2, -10}, {15, -30, 5});
        cam->orthographic = ortho;
        cam->fieldOfView = 50;
        const Vector3 forward = cam->transform()->forward();
        // x and y are pixels, z is a depth in world units.
        for (Vector3 screen :
             {Vector3{360, 640, 10}, Vector3{0, 0, 3}, Vector3{720, 1280, 25}, Vector3{100, 900, 0.5f}}) {
            SCOPED_TRACE(testing::Message() << screen.x << "," << screen.y << "," << screen.z);
            const Vector3 world = cam->ScreenToWorldPoint(screen);
            // z is the distance along the view axis, not along the ray.
            EXPECT_NEAR(Vector3::Dot(world - cam->transform()->position(), forward), screen.z, 1e-3f);
            // Looser than the world-space checks because x and y are compared in pixels here.
            ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f);

            const Ray ray = cam->ScreenPointToRay(screen);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            const Vector3 toPoint = world - ray.origin;
            // The dot product is a distance only because the direction has unit length, as checked
            // just above. GetPoint at that distance gives the ray's nearest point to world, and
            // the two coincide only if world lies on the ray.
            const float along = Vector3::Dot(toPoint, ray.direction);
            ExpectNear(ray.GetPoint(along), world, 1e-3f);
        }
        // Removes the camera at once, so the second pass does not run beside the first one's.
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ProjectionMatricesAgreeWithScreenPoints) {
    Camera* cam = MakeCamera("Cam", {0, 1, -5}, {20, 40, 0});
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        // Applied right to left: world to camera space first, then the projection.
        const Matrix4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        for (Vector3 world : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-2, 0.5f, 1}}) {
            SCOPED_TRACE(testing::Message() << ortho << " " << world.x << "," << world.y << "," << world.z);
            // The perspective pass can agree with WorldToScreenPoint only if MultiplyPoint divides
            // by w; in the orthographic pass w stays 1 and would hide a missing division.
            const Vector3 ndc = viewProj.MultiplyPoint(world);
            const Vector3 screen = cam->WorldToScreenPoint(world);
            // Maps -1..1 onto 0..width: -1 gives 0, 0 the middle, 1 the full width. The y line has
            // no flip, so screen y grows in the same direction as NDC y.
            EXPECT_NEAR((ndc.x + 1) * 0.5f * Screen::width(), screen.x, 1e-2f);
            EXPECT_NEAR((ndc.y + 1) * 0.5f * Screen::height(), screen.y, 1e-2f);
        }
    }
}

TEST_F(CameraTest, KnownFrustumEdges) {
    Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
    // The field of view is vertical: at 90 degrees the half height equals the depth, tan 45° being
    // 1. At depth 2 the right edge is therefore at x = 2 * aspect, and half the screen height is y
    // = 0.
    cam->fieldOfView = 90;
    const float aspect = static_cast<float>(Screen::width()) / Screen::height();
    EXPECT_FLOAT_EQ(cam->aspect(), aspect);
    ExpectNear(cam->ScreenToWorldPoint({static_cast<float>(Screen::width()), Screen::height() * 0.5f, 2}),
               {2 * aspect, 0, 2}, 1e-4f);
    ExpectNear(cam->ScreenPointToRay({Screen::width() * 0.5f, Screen::height() * 0.5f, 0}).direction, {0, 0, 1}, 1e-6f);
    cam->orthographic = true;
    // This is half the view height, so pixel (0, 0) lies at (-3 * aspect, -3). The depth of 4
    // comes back as z and does not scale x or y.
    cam->orthographicSize = 3;
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 4}), {-3 * aspect, -3, 4}, 1e-4f);
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCameraElseTheFirstEnabled) {
    // Creation order matters. Two tagged cameras that must not count, one on an inactive object
    // and one disabled itself, come before the usable tagged one, and so does the untagged
    // fallback; picking by order or by tag alone would return the wrong camera.
    Camera* hidden = MakeCamera("Hidden", {}, {});
    hidden->gameObject()->tag = "MainCamera";
    hidden->gameObject()->SetActive(false);
    Camera* first = MakeCamera("First", {}, {});
    Camera* offTagged = MakeCamera("OffTagged", {}, {});
    offTagged->gameObject()->tag = "MainCamera";
    offTagged->SetEnabled(false);
    Camera* tagged = MakeCamera("Tagged", {}, {});
    tagged->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    // With no enabled camera left the result is null, so callers have to check it before use.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, RendererMaterialIsOnePrivateCopy) {
    auto shared = std::make_shared<Material>();
    shared->name = "Slime";
    shared->SetMainColor(Color::red());
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);

    // The first call clones the shared material and puts the clone in its place on this renderer,
    // which is why sharedMaterial() returns the clone afterwards. Renderer b still holds the
    // original, so recolouring the clone must leave that one red.
    auto mine = ra->material();
    EXPECT_EQ(mine->name, "Slime (Instance)");
    EXPECT_EQ(ra->material(), mine);  // made once, not "(Instance) (Instance)"
    EXPECT_EQ(ra->sharedMaterial(), mine);
    mine->SetMainColor(Color::blue());
    EXPECT_EQ(shared->color(), Color::red());
    EXPECT_EQ(rb->sharedMaterial(), shared);

    ra->SetSharedMaterial(shared);  // a new shared material means a new copy on next use
    EXPECT_NE(ra->material(), mine);

    auto* bare = GameObject::Create("Bare")->AddComponent<MeshRenderer>();
    // A renderer that was never given a material gets a copy of the default one rather than null.
    EXPECT_EQ(bare->material()->name, "Default-Material (Instance)");
}

TEST_F(CameraTest, AudioSourceKeepsRealTimeAndEndsOnItsOwn) {
    auto clip = std::make_shared<AudioClip>();
    clip->frequency = 60;
    clip->samples.assign(30, 0);  // half a second
    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->Play();
    EXPECT_FALSE(src->isPlaying());  // no clip, nothing to play
    src->clip = clip;
    Time::SetTimeScale(0);  // paused game time must not stop sound
    src->Play();
    // Read after a Play that had a clip; the next Play must raise it by exactly one, which tells a
    // restart from a sound that simply went on.
    const uint32_t serial = src->playSerial();
    // Fifteen frames make 0.25 s, so a frame lasts 1/60 s here and the source advances by that
    // unscaled time.
    Engine::Frames(15);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25f, 1e-4f);
    // That makes 31 frames, or about 0.517 s of a 0.5 s clip. One frame beyond the end avoids
    // relying on rounding at exactly 30.
    Engine::Frames(16);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);

    src->loop = true;
    src->pitch = 2;
    src->Play();
    EXPECT_EQ(src->playSerial(), serial + 1);
    Engine::Frames(18);  // 0.3 s at double speed: 0.6 s, wrapped to 0.1 s
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.1f, 1e-3f);
    // While paused the position is kept: five more frames leave it at 0.1 s.
    src->Pause();
    Engine::Frames(5);
    EXPECT_NEAR(src->time(), 0.1f, 1e-3f);
    src->UnPause();

    src->PlayOneShot(clip, 0.5f);
    // A null clip adds no entry, so only the first shot is in the list.
    src->PlayOneShot(nullptr);
    ASSERT_EQ(src->oneShots().size(), 1u);
    EXPECT_EQ(src->oneShots()[0].volume, 0.5f);
    Engine::Frames(16);  // just over 0.25 s at pitch 2 ends the half-second shot
    EXPECT_TRUE(src->oneShots().empty());

    // Gives the disable below a pending shot to clear, next to the looping clip that is still
    // playing.
    src->PlayOneShot(clip);
    src->SetEnabled(false);  // disabling silences everything
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->oneShots().empty());

    // Volume is clamped at 1, so 1.5 reads back as 1.
    AudioListener::SetVolume(1.5f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0.25f);
    EXPECT_EQ(AudioListener::volume(), 0.25f);
    // The listener volume is static and would outlive this test, so it goes back to full for
    // whatever runs next in the process.
    AudioListener::SetVolume(1.0f);
}

TEST_F(CameraTest, PlatformComponentsReadTheirSceneFields) {
    const nlohmann::json data = nlohmann::json::parse(R"({"name": "Slime", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 40, "backgroundColor": [0.1, 0.2, 0.3], "orthographic": true,
         "orthographicSize": 7},
        {"type": "Light", "lightType": "Point", "color": [1, 0.5, 0], "intensity": 2},
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4]},
        {"type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 2},
        {"type": "SkinnedMeshRenderer", "material": "Materials/none"},
        {"type": "Cloth", "damping": 0.75, "coefficients": [[0, 0.1], [0.5, 0.2]]},
        {"type": "AudioSource", "loop": true, "volume": 0.4, "pitch": 1.5}
    ]})");
    GameObject* go = BuildObject(data, nullptr);
    // ASSERT stops the test here; every lookup below dereferences go. The component pointers are
    // guarded in the same way.
    ASSERT_NE(go, nullptr);
    auto* cam = go->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 40.0f);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->orthographicSize, 7.0f);
    // The scene gives three colour numbers; the missing alpha becomes 1.
    EXPECT_EQ(cam->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(Camera::main(), cam);
    auto* light = go->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    // The scene key is "lightType" because "type" already names the component there, while the
    // member itself is called type.
    EXPECT_EQ(light->type, LightType::Point);
    EXPECT_EQ(light->intensity, 2.0f);
    EXPECT_EQ(light->color, Color(1, 0.5f, 0, 1));
    auto* box = go->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, Vector3(2, 3, 4));
    EXPECT_EQ(box->center, Vector3(0, 1, 0));
    auto* capsule = go->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->direction, 2);
    EXPECT_EQ(capsule->radius, 0.25f);
    auto* cloth = go->GetComponent<Cloth>();
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->damping, 0.75f);
    ASSERT_EQ(cloth->coefficients.size(), 2u);
    // Each scene pair is read as maximum distance first, then collision sphere distance: [0.5,
    // 0.2] at index 1.
    EXPECT_EQ(cloth->coefficients[1].maxDistance, 0.5f);
    EXPECT_EQ(cloth->coefficients[1].collisionSphereDistance, 0.2f);
    auto* audio = go->GetComponent<AudioSource>();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->loop);
    // JSON parsing yields the double 0.4, and narrowing it gives the same float as the literal, so
    // exact comparison works.
    EXPECT_EQ(audio->volume, 0.4f);
    EXPECT_EQ(audio->pitch, 1.5f);
    // The missing material is named in a warning; the renderer carries on without it.
    ASSERT_NE(go->GetComponent<SkinnedMeshRenderer>(), nullptr);
    bool warned = false;
    // Any warning containing the path is enough, so other warnings logged along the way do not
    // disturb the check.
    for (const auto& w : Log::Warnings()) warned |= w.find("Materials/none") != std::string::npos;
    EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace gloop
