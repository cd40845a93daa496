// The renderer against a real GL ES 2 context (SDL's offscreen driver, Mesa's software GL):
// what lands in the framebuffer, and that textures and meshes upload only when they change.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "common/engine_fixture.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/engine/mesh_batch.h"
#include "platform/engine/render.h"

namespace gloop::gl {
namespace {

constexpr int kW = 64, kH = 96;

class GlRendererTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) GTEST_SKIP() << "no GL ES 2 context: " << SDL_GetError();
        ASSERT_TRUE(renderer_.Init());
        Engine::SetScreenSize(kW, kH);

        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->localPosition = {0, 0, -10};
        camera_ = cam->AddComponent<Camera>();
        camera_->backgroundColor = {0, 0, 1, 1};
        RenderSettings::SetAmbientLight({1, 1, 1, 1});
    }
    void TearDown() override {
        if (context_) renderer_.Shutdown();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        test::EngineTest::TearDown();
    }

    // A square of side `size` facing the camera at depth z, unlit so colours are exact.
    MeshRenderer* Quad(const char* name, float size, float z, std::shared_ptr<Material> m) {
        auto mesh = std::make_shared<Mesh>();
        float h = size / 2;
        mesh->vertices = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
        mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh->triangles = {0, 2, 1, 0, 3, 2};
        mesh->RecalculateBounds();
        GameObject* go = GameObject::Create(name);
        go->AddComponent<MeshFilter>()->sharedMesh = mesh;
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    static std::shared_ptr<Material> Unlit(Color c) {
        auto m = std::make_shared<Material>("Unlit/Color");
        m->SetMainColor(c);
        return m;
    }
    Color32 Pixel(int x, int y) {
        renderer_.ReadPixels(kW, kH, pixels_);
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kW + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectColor(Color32 got, int r, int g, int b, int tolerance = 3) {
        EXPECT_NEAR(got.r, r, tolerance);
        EXPECT_NEAR(got.g, g, tolerance);
        EXPECT_NEAR(got.b, b, tolerance);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GlRenderer renderer_;
    Camera* camera_ = nullptr;
    std::vector<uint8_t> pixels_;
};

TEST_F(GlRendererTest, DrawsTheMeshOverTheCameraBackground) {
    Quad("Red", 2, 0, Unlit({1, 0, 0, 1}));
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 255, 0, 0);
    ExpectColor(Pixel(1, 1), 0, 0, 255);
    EXPECT_EQ(renderer_.stats().drawCalls, 1);
}

TEST_F(GlRendererTest, VertexColoursTintOnlyShadersThatUseThem) {
    struct Case {
        const char* shader;
        int r, g, b;
    };
    // A yellow material on a mesh whose vertex colours are green.
    const Case cases[] = {
        {"Unlit/Color", 255, 255, 0}, {"Unlit/VertexColor", 0, 255, 0}, {"Sprites/Default", 0, 255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        auto m = std::make_shared<Material>(c.shader);
        m->SetMainColor({1, 1, 0, 1});
        MeshRenderer* q = Quad("Tinted", 2, 0, m);
        Mesh& mesh = *q->GetComponent<MeshFilter>()->sharedMesh;
        mesh.colors.assign(4, Color{0, 1, 0, 1});
        renderer_.DrawFrame(kW, kH);
        ExpectColor(Pixel(kW / 2, kH / 2), c.r, c.g, c.b);
        DestroyImmediate(q->gameObject());
    }
}

TEST_F(GlRendererTest, SpritesAreTintedAlphaBlendedQuadsSizedByPixelsPerUnit) {
    auto tex = std::make_shared<Texture2D>(4, 4, Color{1, 1, 1, 0.5f});
    GameObject* go = GameObject::Create("Sprite");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(tex, Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 2.0f);  // 2 x 2 units
    sr->color = {1, 0, 0, 1};
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 128, 0, 128);
    // The camera sees about 11.5 units of height at z = 0: 2 units are about 17 pixels.
    ExpectColor(Pixel(kW / 2, kH / 2 + 6), 128, 0, 128);
    ExpectColor(Pixel(kW / 2, kH / 2 + 12), 0, 0, 255);
}

TEST_F(GlRendererTest, BlendModesAndQueueOrder) {
    struct Case {
        const char* name;
        int src, dst;
        const char* keyword;
        int r, g, b;  // half-transparent green over the blue background
    };
    const Case cases[] = {
        {"Fade blends by alpha", 5, 10, "_ALPHABLEND_ON", 0, 128, 128},
        {"Transparent premultiplies", 1, 10, "_ALPHAPREMULTIPLY_ON", 0, 128, 128},
        {"Opaque ignores alpha", 1, 0, nullptr, 0, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Unlit({0, 1, 0, 0.5f});
        m->SetInt("_SrcBlend", c.src);
        m->SetInt("_DstBlend", c.dst);
        m->SetInt("_ZWrite", c.dst == 0 ? 1 : 0);
        if (c.keyword) m->EnableKeyword(c.keyword);
        MeshRenderer* q = Quad("Glass", 2, 0, m);
        renderer_.DrawFrame(kW, kH);
        ExpectColor(Pixel(kW / 2, kH / 2), c.r, c.g, c.b);
        DestroyImmediate(q->gameObject());
    }
    // A transparent quad in front is drawn after an opaque one behind it, whatever the
    // creation order: the opaque colour shows through.
    auto glass = Unlit({1, 0, 0, 0.5f});
    glass->SetInt("_SrcBlend", 5);
    glass->SetInt("_DstBlend", 10);
    glass->SetInt("_ZWrite", 0);
    glass->renderQueue = 3000;
    Quad("Front glass", 2, -1, glass);
    Quad("Back wall", 4, 1, Unlit({0, 1, 0, 1}));
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 128, 128, 0);
}

TEST_F(GlRendererTest, JellyShowsWhatIsBehindOnlyWhenItBlendsAndFadesThroughItsColoursAlpha) {
    // A dark red jelly a unit thick (mesh z is depth below the table), dark enough that no
    // channel saturates, in each blend state over a blue and then a green background.
    const Color red{0.4f, 0.08f, 0.08f, 1};
    auto jelly = std::make_shared<Material>("Gloop/Jelly");
    Quad("Jelly", 2, -1, jelly);
    auto draw = [&](Color background) {
        camera_->backgroundColor = background;
        renderer_.DrawFrame(kW, kH);
        return Pixel(kW / 2, kH / 2);
    };
    auto mode = [&](int src, int dst, int queue, float clarity, float alpha) {
        jelly->SetInt("_SrcBlend", src);
        jelly->SetInt("_DstBlend", dst);
        jelly->SetInt("_ZWrite", dst == 0 ? 1 : 0);
        jelly->renderQueue = queue;
        jelly->SetFloat("_Clarity", clarity);
        jelly->SetMainColor({red.r, red.g, red.b, alpha});
    };
    const Color blue{0, 0, 1, 1}, green{0, 1, 0, 1};

    mode(1, 10, 3000, 0.8f, 1);
    const Color32 clearOverBlue = draw(blue), clearOverGreen = draw(green);
    EXPECT_GT(clearOverBlue.b - clearOverGreen.b, 20) << "a clear jelly lets the background through";
    EXPECT_GT(clearOverGreen.g - clearOverBlue.g, 20);

    // Switched to opaque (what the game does once a made slime is coloured): the same clear
    // jelly hides the background whatever it is, and its colour alpha does not thin it.
    mode(1, 0, -1, 0.8f, 0.5f);
    const Color32 whole = draw(blue);
    ExpectColor(draw(green), whole.r, whole.g, whole.b, 1);
    EXPECT_GT(whole.r, whole.b + 20);

    // Fading (source alpha blending) an opaque jelly by its colour's alpha: nothing at 0, half
    // over the background at 0.5, exactly as opaque at 1.
    mode(1, 0, -1, 0.0f, 1);
    const Color32 solid = draw(blue);
    ASSERT_LT(std::max({solid.r, solid.g, solid.b}), 250) << "a saturated channel hides the blend";
    for (const float a : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(a);
        mode(5, 10, 3000, 0.0f, a);
        ExpectColor(draw(blue), static_cast<int>(solid.r * a + 0.5f), static_cast<int>(solid.g * a + 0.5f),
                    static_cast<int>(solid.b * a + 255 * (1 - a) + 0.5f), 3);
    }
}

TEST_F(GlRendererTest, AFadingJellyShowsOnlyItsOuterSurface) {
    // One mesh, two layers: the outer one (nearer the camera) drawn first, red; the tucked one
    // behind it, green. Half faded in, it looks just as the outer layer alone does.
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 0, {0.4f, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 0.4f, 0, 1});
    tex->Apply();
    auto jelly = std::make_shared<Material>("Gloop/Jelly");
    jelly->SetMainTexture(tex);
    jelly->SetMainColor({1, 1, 1, 0.5f});
    jelly->SetInt("_SrcBlend", 5);
    jelly->SetInt("_DstBlend", 10);
    jelly->SetInt("_ZWrite", 0);
    jelly->renderQueue = 3000;
    MeshRenderer* r = Quad("Jelly", 2, -1, jelly);
    Mesh& mesh = *r->GetComponent<MeshFilter>()->sharedMesh;
    mesh.vertices.insert(mesh.vertices.end(), {{-1, -1, -0.5f}, {1, -1, -0.5f}, {1, 1, -0.5f}, {-1, 1, -0.5f}});
    mesh.uv = {{0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f},
               {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}};
    mesh.triangles.insert(mesh.triangles.end(), {4, 6, 5, 4, 7, 6});
    mesh.RecalculateBounds();
    renderer_.DrawFrame(kW, kH);
    const Color32 both = Pixel(kW / 2, kH / 2);
    mesh.triangles.resize(6);
    mesh.MarkAttributesChanged();
    renderer_.DrawFrame(kW, kH);
    const Color32 outer = Pixel(kW / 2, kH / 2);
    EXPECT_GT(outer.b, 100) << "half faded in, the background shows";
    ExpectColor(both, outer.r, outer.g, outer.b, 1);
}

TEST_F(GlRendererTest, UploadsTexturesAndMeshesOnlyWhenChanged) {
    auto tex = std::make_shared<Texture2D>(4, 4, Color{1, 1, 0, 1});
    auto m = Unlit(Color::white());
    m->SetMainTexture(tex);
    MeshRenderer* q = Quad("Textured", 2, 0, m);
    Mesh& mesh = *q->GetComponent<MeshFilter>()->sharedMesh;

    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 255, 255, 0);
    const RenderStats first = renderer_.stats();
    for (int i = 0; i < 3; ++i) renderer_.DrawFrame(kW, kH);
    EXPECT_EQ(renderer_.stats().textureUploads, first.textureUploads);
    EXPECT_EQ(renderer_.stats().positionUploads, first.positionUploads);
    EXPECT_EQ(renderer_.stats().attributeUploads, first.attributeUploads);

    // Pixels written without Apply stay unseen; Apply uploads once.
    tex->SetPixels(std::vector<Color>(16, Color{0, 1, 1, 1}));
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 255, 255, 0);
    tex->Apply();
    renderer_.DrawFrame(kW, kH);
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 0, 255, 255);
    EXPECT_EQ(renderer_.stats().textureUploads, first.textureUploads + 1);

    // Moved vertices show after MarkPositionsChanged, and only that stream goes up again.
    for (auto& v : mesh.vertices) v.x += 10;  // off screen
    mesh.MarkPositionsChanged();
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 0, 0, 255);
    EXPECT_EQ(renderer_.stats().positionUploads, first.positionUploads + 1);
    EXPECT_EQ(renderer_.stats().attributeUploads, first.attributeUploads);
}

// Attributes changed at the same vertex count overwrite the stream in place: the new uv
// must be what is drawn, not the first upload's.
TEST_F(GlRendererTest, ChangedUvAtTheSameVertexCountAreDrawn) {
    auto tex = std::make_shared<Texture2D>(4, 4, Color{0, 1, 1, 1});
    tex->SetPixel(0, 0, Color{1, 0, 0, 1});
    tex->Apply();
    auto m = Unlit(Color::white());
    m->SetMainTexture(tex);
    Mesh& mesh = *Quad("Textured", 2, 0, m)->GetComponent<MeshFilter>()->sharedMesh;
    mesh.uv.assign(4, Vector2{0.9f, 0.9f});
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 0, 255, 255);
    const int uploads = renderer_.stats().attributeUploads;

    mesh.uv.assign(4, Vector2{0.05f, 0.05f});  // inside texel (0, 0) only
    mesh.MarkAttributesChanged();
    renderer_.DrawFrame(kW, kH);
    ExpectColor(Pixel(kW / 2, kH / 2), 255, 0, 0);
    EXPECT_EQ(renderer_.stats().attributeUploads, uploads + 1);
}

TEST_F(GlRendererTest, LitSurfaceBrightensTowardTheLightAndShowsTheUi) {
    GameObject* light = GameObject::Create("Light");
    light->AddComponent<Light>();  // shines along +z: straight at the quad's face
    RenderSettings::SetAmbientLight({0, 0, 0, 1});
    auto lit = std::make_shared<Material>("Standard");
    lit->SetMainColor({0.5f, 0.5f, 0.5f, 1});
    lit->SetFloat("_Glossiness", 0.0f);
    Quad("Lit", 2, 0, lit);
    renderer_.DrawFrame(kW, kH);
    const Color32 facing = Pixel(kW / 2, kH / 2);
    light->transform()->localRotation = Quaternion::Euler(0, 80, 0);  // grazing
    renderer_.DrawFrame(kW, kH);
    const Color32 grazing = Pixel(kW / 2, kH / 2);
    EXPECT_GT(facing.r, grazing.r + 60);

    UiDrawList ui;
    UiQuad quad;
    quad.rect = {0, 0, 10, 10};
    quad.color = {1, 0, 1, 1};
    ui.quads.push_back(quad);
    renderer_.DrawFrame(kW, kH, &ui);
    ExpectColor(Pixel(5, 5), 255, 0, 255);
}

}  // namespace
}  // namespace gloop::gl

namespace gloop::gl {
namespace {

// A thousand copies of a quad in six materials: six draws, whatever the number of copies,
// and what they draw lands where the placements say.
TEST_F(GlRendererTest, ABatchOfAThousandCopiesIsDrawnInOneCallPerMaterial) {
    auto quad = std::make_shared<Mesh>();
    quad->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    quad->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad->triangles = {0, 2, 1, 0, 3, 2};
    GameObject* go = GameObject::Create("Batch");
    auto* r = go->AddComponent<MeshRenderer>();
    for (int s = 0; s < 6; ++s) r->sharedMaterials.push_back(Unlit(s == 0 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1}));
    auto* batch = go->AddComponent<MeshBatch>();
    batch->SetSourceMesh(quad);
    // Slot 0 (red) covers the middle of the view; the rest sit off to the side.
    batch->Add(0, {0, 0, 0}, Quaternion::identity(), {3, 3, 3});
    for (int k = 1; k < 1000; ++k)
        batch->Add(k % 6, {20.0f + k * 0.01f, 0, 0}, Quaternion::identity(), {0.1f, 0.1f, 0.1f});
    batch->Flush();
    renderer_.DrawFrame(kW, kH);
    EXPECT_EQ(renderer_.stats().drawCalls, 6);
    ExpectColor(Pixel(kW / 2, kH / 2), 255, 0, 0);
    // Moving every copy each frame re-sends positions, never the rest.
    const RenderStats before = renderer_.stats();
    for (int frame = 0; frame < 3; ++frame) {
        batch->SetPlacement(0, {20, 0, 0}, Quaternion::identity());
        batch->Flush();
        renderer_.DrawFrame(kW, kH);
    }
    EXPECT_EQ(renderer_.stats().attributeUploads, before.attributeUploads);
    EXPECT_EQ(renderer_.stats().positionUploads, before.positionUploads + 3);
    ExpectColor(Pixel(kW / 2, kH / 2), 0, 0, 255);
}

}  // namespace
}  // namespace gloop::gl
