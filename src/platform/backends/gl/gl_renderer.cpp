// GL ES 2 drawing of the world: per-mesh buffers split into a per-frame stream (positions,
// normals) and a rarely changing one (uv, colours, tangents, indices), textures uploaded
// when their version moves, one lit program with the material's options as uniforms.
#include "platform/backends/gl/gl_renderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/backends/gl/gl_api.h"
#include "platform/backends/gl/shaders.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/texture.h"

namespace gloop::gl {

namespace {

// Gives the shader's id, or 0 after logging the driver's message and deleting the failed object.
// The source must be null-terminated, since no length is passed, and the log is cut at 1023
// characters.
GLuint Compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        Log::Error(std::string("Renderer: shader did not compile: ") + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Each attribute is given its index in the list as location, so the order of the names is a
// contract with the glVertexAttribPointer calls. Gives 0 on failure, which Init turns into a
// refusal to start.
GLuint Link(const char* vs, const char* fs, const std::vector<const char*>& attributes) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Locations have to be bound before the link; a binding made later has no effect until the
    // program is linked again.
    for (size_t i = 0; i < attributes.size(); ++i) glBindAttribLocation(p, static_cast<GLuint>(i), attributes[i]);
    glLinkProgram(p);
    // Deleting an attached shader only marks it, and GL frees it together with the program, so
    // nothing needs to remember the two ids.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        Log::Error(std::string("Renderer: shader program did not link: ") + info);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLenum GlFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a number cast into the enum that matches none of its names.
    return GL_ONE;
}

// A power of two has one bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, while 96 &
// 95 is 64. Zero would pass the bit test, which is why v > 0 comes first.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The slime's own look (see the jelly branch of the lit shader).
bool IsJelly(const Material& m) { return m.shader == "Gloop/Jelly"; }

// How clear a jelly is drawn. Clarity needs blending over what lies behind, so a jelly whose
// material does not blend (switched to opaque, say) is drawn opaque: in the opaque queue what
// lies behind may not be drawn yet.
float JellyClarity(const Material& m, const BlendState& blend) {
    // Zero also decides the passes in DrawFrame: only a clarity above it gets the tinting pass.
    // The shadow tint, the uniform and that choice all ask this function, so they agree on whether
    // a jelly is clear.
    if (!blend.blending() || !m.HasProperty("_Clarity")) return 0.0f;
    return Clamp01(m.GetFloat("_Clarity"));
}

// Needs a current GL context; when GL gives no extension list the answer is false.
bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return all && std::strstr(all, name) != nullptr;
}

// Inverse transpose of the upper 3x3, so normals stay perpendicular under non-uniform scale.
void NormalMatrix(const Matrix4& model, float out[9]) {
    // GL ES 2 cannot transpose while uploading a uniform matrix, so the transposing is done here
    // and the nine floats come out column by column. A model scaled by 2 along x gives 0.5 in
    // out[0].
    Matrix4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

// The values are the attribute locations of the lit program. They must keep the order of the names
// Init passes to Link, and stay consecutive, because DrawFrame enables and disables them by
// looping from kPosition to kColor.
enum Attribute : GLuint { kPosition = 0, kNormal, kTangent, kUv, kColor };

// The lit program with its uniform locations. The locations hold no usable value until Locate has
// run on a linked program, and they belong to that one link.
struct LitProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, mainST, detailST, color, mainTex, bumpMap, metallicGlossMap, detailMap,
        emissionMap, useBump, bumpScale, useMetallicMap, metallic, glossiness, glossMapScale, useDetail, emission,
        useEmissionMap, useVertexColor, lightDir, lightColor, ambient, cameraPos, lit, alphaTest, cutoff, premultiply,
        envMap, envBlur, jelly, useEnv, clarity, density, glitter, pearl, envIntensity, thicknessScale, shadowPass,
        shadowPlace, shadowColor, transmission, jellyFade;
    // A uniform the GLSL compiler dropped as unused gets location -1, which the glUniform calls
    // silently ignore, so none of these needs a test.
    void Locate() {
        auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel");
        viewProj = u("uViewProj");
        normalMatrix = u("uNormalMatrix");
        mainST = u("uMainST");
        detailST = u("uDetailST");
        color = u("uColor");
        mainTex = u("uMainTex");
        bumpMap = u("uBumpMap");
        metallicGlossMap = u("uMetallicGlossMap");
        detailMap = u("uDetailMap");
        emissionMap = u("uEmissionMap");
        useBump = u("uUseBump");
        bumpScale = u("uBumpScale");
        useMetallicMap = u("uUseMetallicMap");
        metallic = u("uMetallic");
        glossiness = u("uGlossiness");
        glossMapScale = u("uGlossMapScale");
        useDetail = u("uUseDetail");
        emission = u("uEmission");
        useEmissionMap = u("uUseEmissionMap");
        useVertexColor = u("uUseVertexColor");
        lightDir = u("uLightDir");
        lightColor = u("uLightColor");
        ambient = u("uAmbient");
        cameraPos = u("uCameraPos");
        lit = u("uLit");
        alphaTest = u("uAlphaTest");
        cutoff = u("uCutoff");
        premultiply = u("uPremultiply");
        envMap = u("uEnvMap");
        envBlur = u("uEnvBlur");
        jelly = u("uJelly");
        useEnv = u("uUseEnv");
        clarity = u("uClarity");
        density = u("uDensity");
        glitter = u("uGlitter");
        pearl = u("uPearl");
        envIntensity = u("uEnvIntensity");
        thicknessScale = u("uThicknessScale");
        shadowPass = u("uShadowPass");
        shadowPlace = u("uShadowPlace");
        shadowColor = u("uShadowColor");
        transmission = u("uTransmission");
        jellyFade = u("uJellyFade");
    }
};

// A texture's GPU copy and the state it was last uploaded with; Texture compares these fields with
// the source to decide on an upload. The weak pointer keeps the cache from holding a texture alive
// and shows when it has died.
struct GpuTexture {
    std::weak_ptr<Texture2D> source;
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
};

// A mesh's GPU copy. Positions and attributes have separate buffers and versions, so a moving
// surface resends 6 floats a vertex instead of 16.
struct GpuMesh {
    std::weak_ptr<Mesh> source;
    GLuint positions = 0;   // position + normal, 6 floats a vertex
    GLuint attributes = 0;  // uv 2, colour 4, tangent 4
    // One index buffer for each part: entry 0 holds the mesh's own triangles and entry s holds
    // subMeshes[s - 1]. The list may be longer than indexCounts after a mesh loses parts, so
    // indexCounts is the one that tells what can be drawn.
    std::vector<GLuint> indices;
    std::vector<GLsizei> indexCounts;
    uint64_t positionsVersion = 0, attributesVersion = 0;
    // No mesh has -1 vertices, so the first Upload always counts as a resize and allocates the
    // buffers, even for an empty mesh.
    int vertexCount = -1;
    int positionsFrame = -1;              // frame of the last position upload
    const void* positionsFrom = nullptr;  // and whose positions it sent (mesh or cloth)
    bool wideIndices = false;
};

// Floats for each vertex in the two buffers, making strides of 24 and 40 bytes. Upload writes
// these layouts and bindAndDraw in DrawFrame repeats the offsets, so a change has to be made in
// both.
constexpr int kPositionFloats = 6;
constexpr int kAttributeFloats = 10;

}  // namespace

struct GlRenderer::Impl {
    LitProgram lit;
    GLuint overlayProgram = 0;
    GLint overlayScreen = -1, overlayTex = -1;
    GLuint overlayBuffer = 0;
    GLuint white = 0, flatNormal = 0;
    bool wideIndicesOk = false;
    // The caches are keyed by bare address, which a new object can inherit from a dead one. The
    // weak pointer stored in each entry is what proves identity, so look at it before using an
    // entry.
    std::unordered_map<const Texture2D*, GpuTexture> textures;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    // Owns the sprite quads. The mesh cache holds its sources weakly, so without this shared
    // pointer a quad would die after each draw and be uploaded again.
    std::unordered_map<const Sprite*, std::pair<std::weak_ptr<Sprite>, std::shared_ptr<Mesh>>> spriteQuads;
    std::vector<DrawItem> items;
    // Shared by the position, attribute and overlay uploads. Each refills it and hands it to GL at
    // once, so its content means nothing between them.
    std::vector<float> scratch;
    std::vector<Vector3> normalScratch;
    // Index lists are rebuilt whenever the attributes move, every frame for a mesh whose
    // uv flows: kept here so that costs no allocation.
    std::vector<uint32_t> wideScratch;
    std::vector<uint16_t> narrowScratch;
    // Advanced by Sweep at the end of DrawFrame and so constant while a frame is drawn; Upload
    // relies on that to recognise positions it has already sent.
    int frame = 0;
    bool warnedNoCamera = false;

    GLuint SolidTexture(Color32 c) {
        GLuint id;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        // The default minifying filter wants mipmaps, and a texture without them counts as
        // incomplete and samples as black. Setting a plain filter makes the single level enough.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return id;
    }

    // Gives the texture's id, uploading first if anything changed, or the fallback for a null or
    // empty texture. The caller chooses the active unit beforehand, since an upload binds there,
    // and binds the result itself, because the fallback path binds nothing.
    GLuint Texture(const std::shared_ptr<Texture2D>& tex, GLuint fallback, RenderStats& stats) {
        if (!tex || tex->width() <= 0 || tex->height() <= 0) return fallback;
        GpuTexture& g = textures[tex.get()];
        if (g.source.lock() != tex) {  // new, or a dead texture's address reused
            if (g.id) glDeleteTextures(1, &g.id);
            g = GpuTexture{};
            g.source = tex;
        }
        if (!g.id) glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        // A new entry has width 0 and the source does not, so it is always uploaded whatever its
        // version. A change of filter or wrap alone also comes through here and sends the pixels
        // again.
        if (g.version != tex->version() || g.width != tex->width() || g.height != tex->height() ||
            g.filter != tex->filterMode || g.wrap != tex->wrapMode) {
            // With the size unchanged the existing storage is overwritten; a different size needs
            // a new allocation from glTexImage2D.
            if (g.width == tex->width() && g.height == tex->height())
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width(), tex->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                                tex->data());
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             tex->data());
            // WebGL 1 allows neither mipmaps nor repeat on non-power-of-two textures.
            bool pot = IsPowerOfTwo(tex->width()) && IsPowerOfTwo(tex->height());
            // The smaller levels are derived from the pixels just sent, so they are rebuilt on
            // each upload. A trilinear 256x128 texture gets mipmaps, while a 300x128 one falls
            // back to plain linear filtering and clamped edges.
            bool mips = pot && tex->filterMode == FilterMode::Trilinear;
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            GLint mag = tex->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : mag);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            GLint wrap = pot && tex->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            g.version = tex->version();
            g.width = tex->width();
            g.height = tex->height();
            g.filter = tex->filterMode;
            g.wrap = tex->wrapMode;
            ++stats.textureUploads;
        }
        return g.id;
    }

    // Area-weighted vertex normals of the drawn positions.
    void SmoothNormals(const Mesh& mesh, const std::vector<Vector3>& pos, std::vector<Vector3>& out) {
        // Face normals are added onto these entries, so they must start at zero. The triangles
        // come from the mesh and the corners from pos, which for cloth is the simulated surface;
        // both must number their vertices alike.
        out.assign(pos.size(), Vector3{});
        AccumulateFaceNormals(mesh, pos, out);
        for (auto& v : out) v = v.normalized();
    }

    // Brings a mesh's buffers up to date and returns its cache entry. The pointer survives later
    // insertions into the map, but not the erasing in Sweep or Shutdown, so it is good for the
    // current frame only. Sprites pass a null item, having neither cloth nor deformation.
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh, const DrawItem* item, RenderStats& stats) {
        GpuMesh& g = meshes[mesh.get()];
        // True for a new entry and for one left by a dead mesh whose address was reused. In the
        // second case the old buffers must be deleted before the entry is reset, or their ids
        // would be lost.
        if (g.source.lock() != mesh) {
            Release(g);
            g = GpuMesh{};
            g.source = mesh;
            glGenBuffers(1, &g.positions);
            glGenBuffers(1, &g.attributes);
        }
        const int n = mesh->vertexCount();
        const bool resized = n != g.vertexCount;
        // Cloth positions replace the mesh's own. The loop below reads n of them, so the cloth
        // must hold at least as many vertices as the mesh.
        const std::vector<Vector3>& pos = item && item->cloth ? item->cloth->vertices : mesh->vertices;
        const bool deforming = item && item->deforming;
        // A mesh with several sub-meshes comes here once per sub-mesh: its positions go up
        // once a frame at most.
        const void* from = item && item->cloth ? static_cast<const void*>(item->cloth) : mesh.get();
        const bool sentThisFrame = g.positionsFrame == frame && g.positionsFrom == from && !resized;
        // Dynamic and deforming meshes go up every frame without waiting for a version change,
        // others only when their version or size moves. For a slime with three sub-meshes the
        // first call sends the positions and the other two skip; a shadow pass that uploaded them
        // also spares the colour pass.
        if (!sentThisFrame && (resized || g.positionsVersion != mesh->positionsVersion || mesh->dynamic || deforming)) {
            scratch.resize(static_cast<size_t>(n) * kPositionFloats);
            const std::vector<Vector3>* normals = &mesh->normals;
            // Stored normals are used only if there is one for each vertex and the surface keeps
            // its shape; otherwise they would be missing or describe the undeformed surface.
            if (deforming || mesh->normals.size() != mesh->vertices.size()) {
                SmoothNormals(*mesh, pos, normalScratch);
                normals = &normalScratch;
            }
            for (int i = 0; i < n; ++i) {
                float* d = &scratch[static_cast<size_t>(i) * kPositionFloats];
                const Vector3& p = pos[i];
                Vector3 nn = (*normals)[i];
                d[0] = p.x;
                d[1] = p.y;
                d[2] = p.z;
                d[3] = nn.x;
                d[4] = nn.y;
                d[5] = nn.z;
            }
            glBindBuffer(GL_ARRAY_BUFFER, g.positions);
            GLsizeiptr bytes = static_cast<GLsizeiptr>(scratch.size() * sizeof(float));
            // glBufferSubData cannot grow a buffer, so a new vertex count needs a fresh
            // allocation. With the count unchanged the byte size is the same and the old store
            // fits exactly.
            if (resized)
                glBufferData(GL_ARRAY_BUFFER, bytes, scratch.data(), mesh->dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            else glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, scratch.data());
            g.positionsVersion = mesh->positionsVersion;
            g.positionsFrame = frame;
            g.positionsFrom = from;
            ++stats.positionUploads;
        }
        // Index lists travel with the attributes, so an edit to the triangles reaches the GPU only
        // when attributesVersion moves or the vertex count changes.
        if (resized || g.attributesVersion != mesh->attributesVersion) {
            scratch.resize(static_cast<size_t>(n) * kAttributeFloats);
            // Each optional array is used whole or not at all: one of the wrong length is replaced
            // by defaults for every vertex, namely uv zero, white, and a tangent along x. This
            // also keeps the loop from reading past a short array.
            const bool haveUv = mesh->uv.size() == mesh->vertices.size();
            const bool haveColors = mesh->colors.size() == mesh->vertices.size();
            const bool haveTangents = mesh->tangents.size() == mesh->vertices.size();
            for (int i = 0; i < n; ++i) {
                float* d = &scratch[static_cast<size_t>(i) * kAttributeFloats];
                Vector2 uv = haveUv ? mesh->uv[i] : Vector2{};
                Color c = haveColors ? mesh->colors[i] : Color::white();
                Vector4 t = haveTangents ? mesh->tangents[i] : Vector4{1, 0, 0, 1};
                d[0] = uv.x;
                d[1] = uv.y;
                d[2] = c.r;
                d[3] = c.g;
                d[4] = c.b;
                d[5] = c.a;
                d[6] = t.x;
                d[7] = t.y;
                d[8] = t.z;
                d[9] = t.w;
            }
            glBindBuffer(GL_ARRAY_BUFFER, g.attributes);
            // Same size: overwrite in place rather than have the driver allocate a new store.
            const GLsizeiptr bytes = static_cast<GLsizeiptr>(scratch.size() * sizeof(float));
            if (resized) glBufferData(GL_ARRAY_BUFFER, bytes, scratch.data(), GL_STATIC_DRAW);
            else glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, scratch.data());

            size_t parts = 1 + mesh->subMeshes.size();
            // Buffers are added but never removed here. If a mesh drops from three parts to one,
            // the two spare buffers stay for later use, and the shortened indexCounts keeps them
            // from being drawn.
            while (g.indices.size() < parts) {
                GLuint b;
                glGenBuffers(1, &b);
                g.indices.push_back(b);
            }
            g.indexCounts.assign(parts, 0);
            // With 65535 vertices the highest index is 65534 and fits in 16 bits; from 65536
            // vertices on the list goes wide. Where the context lacks 32-bit indices, DrawFrame
            // tests this flag and skips the mesh.
            g.wideIndices = n > 65535;
            if (g.wideIndices && !wideIndicesOk) {
                Log::Warning("Renderer: mesh " + mesh->name + " has more than 65535 vertices; it is not drawn");
            }
            for (size_t s = 0; s < parts; ++s) {
                const std::vector<int>& tris = s == 0 ? mesh->triangles : mesh->subMeshes[s - 1];
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices[s]);
                // Out-of-range indices would read past the vertex buffers: drop those triangles.
                std::vector<uint32_t>& wide = wideScratch;
                wide.clear();
                // Stops before an incomplete triangle, so seven indices give two triangles and the
                // seventh is ignored.
                for (size_t t = 0; t + 2 < tris.size(); t += 3) {
                    if (tris[t] < 0 || tris[t] >= n || tris[t + 1] < 0 || tris[t + 1] >= n || tris[t + 2] < 0 ||
                        tris[t + 2] >= n)
                        continue;
                    wide.insert(wide.end(), {uint32_t(tris[t]), uint32_t(tris[t + 1]), uint32_t(tris[t + 2])});
                }
                if (g.wideIndices) {
                    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(wide.size() * 4), wide.data(),
                                 GL_STATIC_DRAW);
                } else {
                    std::vector<uint16_t>& narrow = narrowScratch;
                    // The narrowing loses nothing: each index kept above is below n, and n is at
                    // most 65535 on this branch.
                    narrow.assign(wide.begin(), wide.end());
                    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * 2), narrow.data(),
                                 GL_STATIC_DRAW);
                }
                // Counts the indices that survived the range check, not those in the source list.
                // Zero makes DrawFrame skip the part.
                g.indexCounts[s] = static_cast<GLsizei>(wide.size());
            }
            g.attributesVersion = mesh->attributesVersion;
            ++stats.attributeUploads;
        }
        g.vertexCount = n;
        return &g;
    }

    // Deletes the buffers but leaves the versions and counts as they were, so callers must reset
    // or drop the entry before it is used again. Ids already zero are skipped.
    void Release(GpuMesh& g) {
        if (g.positions) glDeleteBuffers(1, &g.positions);
        if (g.attributes) glDeleteBuffers(1, &g.attributes);
        if (!g.indices.empty()) glDeleteBuffers(static_cast<GLsizei>(g.indices.size()), g.indices.data());
        g.positions = g.attributes = 0;
        g.indices.clear();
    }

    // A sprite is a quad in its object's plane, sized by pixels per unit around its pivot.
    std::shared_ptr<Mesh> SpriteQuad(const std::shared_ptr<Sprite>& sprite) {
        auto& entry = spriteQuads[sprite.get()];
        // A sprite at a reused address gets a fresh mesh, so that it does not inherit the corners
        // or GPU copy of the dead one.
        if (entry.first.lock() != sprite || !entry.second) {
            entry.first = sprite;
            entry.second = std::make_shared<Mesh>();
        }
        Mesh& m = *entry.second;
        // Precondition: the sprite has a texture, whose size turns the pixel rectangle into uv.
        const Texture2D& tex = *sprite->texture;
        // A ratio of zero or less would make the size infinite or mirrored, so 100 takes its
        // place. A 200x100 pixel rectangle at 100 pixels per unit is 2 by 1 units, and a pivot of
        // (0.5, 0.5) puts its lower corner at (-1, -0.5).
        float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
        float w = sprite->rect.width / ppu, h = sprite->rect.height / ppu;
        float x0 = -sprite->pivot.x * w, y0 = -sprite->pivot.y * h;
        float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
        // In a texture 256 pixels wide, a rectangle starting at 64 and 64 wide covers u from 0.25
        // to 0.5.
        float u0 = sprite->rect.x / tw, v0 = sprite->rect.y / th;
        float u1 = (sprite->rect.x + sprite->rect.width) / tw, v1 = (sprite->rect.y + sprite->rect.height) / th;
        // Compared in place: the quad is looked at every frame and rebuilt only when it moves.
        const Vector3 corners[4] = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
        if (!std::equal(m.vertices.begin(), m.vertices.end(), std::begin(corners), std::end(corners))) {
            m.vertices.assign(std::begin(corners), std::end(corners));
            m.normals.assign(4, Vector3{0, 0, -1});
            m.uv = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            m.triangles = {0, 1, 2, 0, 2, 3};
            // The quad keeps four vertices, so after its first upload only the version numbers
            // tell Upload that something moved. Both are marked because corners and uv live in
            // different buffers.
            m.MarkPositionsChanged();
            m.MarkAttributesChanged();
        }
        return entry.second;
    }

    // Drops GPU copies whose source is gone, a few times a second rather than every frame.
    void Sweep() {
        // The count must advance on each call, not just on those that sweep, because Upload uses
        // it to tell frames apart. The work itself runs on every 120th call, which is every two
        // seconds at 60 frames a second.
        if (++frame % 120 != 0) return;
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                Release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        // Erasing a quad here frees its mesh after the mesh loop has already run, so that mesh's
        // GPU buffers are normally released by the next sweep, 120 frames later.
        for (auto it = spriteQuads.begin(); it != spriteQuads.end();)
            it = it->second.first.expired() ? spriteQuads.erase(it) : std::next(it);
    }
};

// Makes no GL calls, so a renderer can be built before a context exists.
GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl. It deletes no GL
// objects; Shutdown does that while the context is still current.
GlRenderer::~GlRenderer() = default;

// Needs a current context and must succeed before DrawFrame can draw. The lit names follow the
// Attribute enum, and the overlay's three become locations 0, 1 and 2, which the overlay part of
// DrawFrame uses as bare numbers.
bool GlRenderer::Init() {
    Impl& s = *impl_;
    s.lit.id = Link(shaders::kLitVertex, shaders::kLitFragment, {"aPosition", "aNormal", "aTangent", "aUv", "aColor"});
    s.overlayProgram = Link(shaders::kOverlayVertex, shaders::kOverlayFragment, {"aPosition", "aUv", "aColor"});
    if (!s.lit.id || !s.overlayProgram) return false;
    s.lit.Locate();
    s.overlayScreen = glGetUniformLocation(s.overlayProgram, "uScreen");
    s.overlayTex = glGetUniformLocation(s.overlayProgram, "uTex");
    glGenBuffers(1, &s.overlayBuffer);
    s.white = s.SolidTexture({255, 255, 255, 255});
    // Under the usual normal-map decoding, value * 2 - 1, this colour is very nearly (0, 0, 1), a
    // normal that leaves the surface unbent.
    s.flatNormal = s.SolidTexture({128, 128, 255, 255});
    // GL ES 2 itself guarantees only 8 and 16 bit indices; 32-bit ones come with this extension.
    s.wideIndicesOk = HasExtension("OES_element_index_uint");
    return true;
}

// Must run while the context is current. The ids are zeroed at the end, so a second call deletes
// nothing, and a later DrawFrame returns early because the lit program is gone.
void GlRenderer::Shutdown() {
    Impl& s = *impl_;
    for (auto& [k, t] : s.textures) glDeleteTextures(1, &t.id);
    for (auto& [k, m] : s.meshes) s.Release(m);
    s.textures.clear();
    s.meshes.clear();
    s.spriteQuads.clear();
    if (s.white) glDeleteTextures(1, &s.white);
    if (s.flatNormal) glDeleteTextures(1, &s.flatNormal);
    if (s.overlayBuffer) glDeleteBuffers(1, &s.overlayBuffer);
    if (s.lit.id) glDeleteProgram(s.lit.id);
    if (s.overlayProgram) glDeleteProgram(s.overlayProgram);
    s.white = s.flatNormal = s.overlayBuffer = s.lit.id = s.overlayProgram = 0;
}

// Draws one frame in a fixed order: clear, jelly shadows, world items by queue, then the overlay
// on top. Without a camera the world is skipped but the overlay still appears, and ui may be null.
// GL state carries over from step to step, so each one sets what it depends on.
void GlRenderer::DrawFrame(int width, int height, const UiDrawList* ui) {
    Impl& s = *impl_;
    stats_.drawCalls = 0;
    if (!s.lit.id) return;
    glViewport(0, 0, width, height);
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // glClear obeys the depth mask, so with writes off the old depths would stay and hide the new
    // frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (!cam) {
        // Warns once for each stretch without a camera: the flag is cleared as soon as one is
        // found again.
        if (!s.warnedNoCamera) Log::Warning("Renderer: the scene has no camera");
        s.warnedNoCamera = true;
    } else {
        s.warnedNoCamera = false;
        Vector3 camPos = cam->transform()->position();
        CollectDrawItems(camPos, cam->transform()->forward(), s.items);
        SortDrawItems(s.items);

        // The first enabled directional light; without one, a light from above the viewer's
        // shoulder so a scene without lights still shows its shape.
        Vector3 lightDir = (Vector3{0.35f, 0.7f, 0} - cam->transform()->forward()).normalized();
        Color lightColor{1, 1, 1, 1};
        bool found = false;
        // The callback cannot stop the walk, so found turns the remaining visits into immediate
        // returns and the first match wins.
        Engine::ForEachObject([&](GameObject& go) {
            if (found || !go.activeInHierarchy()) return;
            auto* light = go.GetComponent<Light>();
            if (light && light->enabled() && light->type == LightType::Directional) {
                // lightDir points from the surface toward the light, the reverse of the way the
                // light shines, hence the minus sign.
                lightDir = -go.transform()->forward();
                lightColor = light->color * light->intensity;
                found = true;
            }
        });
        Color ambient = RenderSettings::ambientLight();

        // Read from right to left: world to camera space first, then the projection.
        Matrix4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        const LitProgram& p = s.lit;
        // The glUniform calls write to the program in use, so this has to come before them.
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(p.lightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(p.lightColor, lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
        glUniform3f(p.cameraPos, camPos.x, camPos.y, camPos.z);
        // Each sampler keeps its own texture unit, 0 to 6. The numbers must match those given to
        // bind in the item loop.
        glUniform1i(p.mainTex, 0);
        glUniform1i(p.bumpMap, 1);
        glUniform1i(p.metallicGlossMap, 2);
        glUniform1i(p.detailMap, 3);
        glUniform1i(p.emissionMap, 4);
        glUniform1i(p.envMap, 5);
        glUniform1i(p.envBlur, 6);
        // Uniform values stay in the program from frame to frame, so both pass switches are put
        // back to normal drawing here.
        glUniform1f(p.shadowPass, 0.0f);
        glUniform1f(p.transmission, 0.0f);
        glEnable(GL_DEPTH_TEST);
        // Equal depths must pass: a blending jelly draws the same triangles twice, laying down
        // depth the first time. With GL_LESS its second, visible pass would be rejected.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // soft meshes are seen from both sides when they fold
        for (GLuint a = kPosition; a <= kColor; ++a) glEnableVertexAttribArray(a);

        // Draws one part of an uploaded mesh with the current program and state.
        // glVertexAttribPointer remembers the buffer bound at the time of the call, so each buffer
        // is bound just before its own pointers. The byte offsets follow Upload: the normal at 12,
        // then uv at 0, colour at 8 and tangent at 24.
        auto bindAndDraw = [&](const GpuMesh* g, int subMesh, GLsizei count) {
            glBindBuffer(GL_ARRAY_BUFFER, g->positions);
            glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, kPositionFloats * 4, nullptr);
            glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, kPositionFloats * 4, reinterpret_cast<void*>(12));
            glBindBuffer(GL_ARRAY_BUFFER, g->attributes);
            glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, kAttributeFloats * 4, nullptr);
            glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, kAttributeFloats * 4, reinterpret_cast<void*>(8));
            glVertexAttribPointer(kTangent, 4, GL_FLOAT, GL_FALSE, kAttributeFloats * 4, reinterpret_cast<void*>(24));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->indices[subMesh]);
            glDrawElements(GL_TRIANGLES, count, g->wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
            ++stats_.drawCalls;
        };

        // Soft shadows first, under everything: each jelly slime that asks for one, laid flat
        // on its table (mesh z = 0), spread a little and pushed away from the light. Only the
        // faces turned toward the camera are drawn, so the tucked-under side does not darken
        // the shadow twice.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Shadows are tested against depth but write none, so they cannot hide the slimes drawn
        // over them.
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        // GL takes counter-clockwise triangles as front by default, so this drops those and keeps
        // the ones that are clockwise on screen.
        glCullFace(GL_FRONT);
        glUniform1f(p.shadowPass, 1.0f);
        for (const DrawItem& item : s.items) {
            // Sub-mesh 0 alone casts the shadow, so a slime with several sub-meshes is not
            // darkened once for each of them.
            if (!item.deforming || !item.material || !IsJelly(*item.material) || item.subMesh != 0) continue;
            const Material& m = *item.material;
            const Color body = m.HasProperty("_Color") ? m.GetColor("_Color") : Color::white();
            // A slime fading in through its colour's alpha brings its shadow in with it.
            const float strength = (m.HasProperty("_ShadowStrength") ? m.GetFloat("_ShadowStrength") : 0.0f) *
                                   (item.blend.blending() ? Clamp01(body.a) : 1.0f);
            // Written as a negation so that a NaN strength is skipped too. A material without
            // "_ShadowStrength" has strength 0 and casts nothing.
            if (!(strength > 0)) continue;
            GpuMesh* g = s.Upload(item.mesh, &item, stats_);
            if ((g->wideIndices && !s.wideIndicesOk) || g->indexCounts.empty() || g->indexCounts[0] == 0) continue;
            // The light's sideways lean, in the slime's own x and y.
            const Vector3 away = item.model.Inverse().MultiplyVector(Vector3{-lightDir.x, 0, -lightDir.z});
            // Only the light's sideways part counts, so light from straight above leaves the
            // shadow unshifted. With lightDir (0.6, 0.8, 0), an identity model and the default
            // 0.3, the shadow moves by -0.18 along x.
            const float reach = m.HasProperty("_ShadowOffset") ? m.GetFloat("_ShadowOffset") : 0.3f;
            const float spread = m.HasProperty("_ShadowSpread") ? m.GetFloat("_ShadowSpread") : 1.08f;
            glUniform3f(p.shadowPlace, away.x * reach, away.y * reach, spread);
            const Color shade =
                m.HasProperty("_ShadowColor") ? m.GetColor("_ShadowColor") : Color{0.25f, 0.2f, 0.35f, 1};
            // Light through a clear slime keeps some of its colour in the shadow.
            const float tint = 0.6f * JellyClarity(m, item.blend);
            // Blends from the plain shade toward 70% of the body colour, by at most 0.6 at full
            // clarity. A shade red of 0.25 under a fully clear body with red 1 gives 0.25 + (0.7 -
            // 0.25) * 0.6 = 0.52.
            glUniform4f(p.shadowColor, shade.r + (body.r * 0.7f - shade.r) * tint,
                        shade.g + (body.g * 0.7f - shade.g) * tint, shade.b + (body.b * 0.7f - shade.b) * tint,
                        Clamp01(strength));
            glUniform1f(p.thicknessScale, m.HasProperty("_ThicknessScale") ? m.GetFloat("_ThicknessScale") : 1.0f);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, item.model.m);
            bindAndDraw(g, 0, g->indexCounts[0]);
        }
        // The shadow switch and the culling must be undone before the items are drawn. Blending
        // and the depth mask are left as they are, because the item loop sets both for each draw.
        glUniform1f(p.shadowPass, 0.0f);
        glDisable(GL_CULL_FACE);

        // Has no properties of its own set, so items without a material take the defaults below.
        // Being static, it is built once, on the first frame that gets here.
        static const Material kPlain;
        for (const DrawItem& item : s.items) {
            std::shared_ptr<Mesh> mesh = item.sprite ? s.SpriteQuad(item.sprite) : item.mesh;
            GpuMesh* g = s.Upload(mesh, item.sprite ? nullptr : &item, stats_);
            if (g->wideIndices && !s.wideIndicesOk) continue;
            // A sub-mesh number past the uploaded parts counts as empty instead of reading outside
            // the list.
            GLsizei count = item.subMesh < static_cast<int>(g->indexCounts.size()) ? g->indexCounts[item.subMesh] : 0;
            if (count == 0) continue;
            const Material& m = item.material ? *item.material : kPlain;

            // The kind of shader is told by words in its name. Particle and sprite shaders also
            // count as unlit, and a renderer's sprite counts whatever its material's shader is
            // called.
            const bool particles = m.shader.find("Particles") != std::string::npos;
            const bool sprite = item.sprite || m.shader.find("Sprites") != std::string::npos;
            const bool unlit = particles || sprite || m.shader.find("Unlit") != std::string::npos;
            Color tint = m.HasProperty("_Color") ? m.GetColor("_Color") : Color::white();
            if (particles && m.HasProperty("_EmisColor")) tint = m.GetColor("_EmisColor");
            // The cast relies on sprite being set only for items that came from a SpriteRenderer.
            if (item.sprite) tint = tint * static_cast<const SpriteRenderer*>(item.renderer)->color;
            glUniform4f(p.color, tint.r, tint.g, tint.b, tint.a);

            // Packs a texture's scale into xy and its offset into zw of one uniform.
            auto st = [&](GLint loc, const char* prop) {
                const Vector2 sc = m.GetTextureScale(prop), of = m.GetTextureOffset(prop);
                glUniform4f(loc, sc.x, sc.y, of.x, of.y);
            };
            st(p.mainST, "_MainTex");
            st(p.detailST, "_DetailAlbedoMap");
            // The unit is made active first because Texture may upload into whatever is bound
            // there. The result tells whether the material has the texture at all, which feeds the
            // use flags, and the second bind covers the fallback that Texture hands back unbound.
            auto bind = [&](int unit, const char* prop, GLuint fallback) {
                std::shared_ptr<Texture2D> tex = m.GetTexture(prop);
                glActiveTexture(GL_TEXTURE0 + unit);
                GLuint id = s.Texture(tex, fallback, stats_);
                glBindTexture(GL_TEXTURE_2D, id);
                return tex != nullptr;
            };
            glActiveTexture(GL_TEXTURE0);
            if (item.sprite) {
                glBindTexture(GL_TEXTURE_2D, s.Texture(item.sprite->texture, s.white, stats_));
            } else {
                bind(0, "_MainTex", s.white);
            }
            glUniform1f(p.useBump, bind(1, "_BumpMap", s.flatNormal) ? 1.0f : 0.0f);
            glUniform1f(p.bumpScale, m.HasProperty("_BumpScale") ? m.GetFloat("_BumpScale") : 1.0f);
            glUniform1f(p.useMetallicMap, bind(2, "_MetallicGlossMap", s.white) ? 1.0f : 0.0f);
            glUniform1f(p.metallic, m.HasProperty("_Metallic") ? m.GetFloat("_Metallic") : 0.0f);
            glUniform1f(p.glossiness, m.HasProperty("_Glossiness") ? m.GetFloat("_Glossiness") : 0.5f);
            glUniform1f(p.glossMapScale, m.HasProperty("_GlossMapScale") ? m.GetFloat("_GlossMapScale") : 1.0f);
            glUniform1f(p.useDetail, bind(3, "_DetailAlbedoMap", s.white) ? 1.0f : 0.0f);
            Color emission{0, 0, 0, 0};
            bool emissionMap = false;
            if (m.IsKeywordEnabled("_EMISSION")) {
                emission = m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Color::black();
                // Without the keyword unit 4 keeps whatever an earlier item bound, and
                // uUseEmissionMap is then sent as 0.
                emissionMap = bind(4, "_EmissionMap", s.white);
            }
            glUniform3f(p.emission, emission.r, emission.g, emission.b);
            glUniform1f(p.useEmissionMap, emissionMap ? 1.0f : 0.0f);
            glUniform1f(p.lit, unlit ? 0.0f : 1.0f);
            // The standard lit shader ignores vertex colours (meshes use them for their own
            // data); particle, sprite and vertex-colour shaders tint by them.
            const bool vertexColors = particles || sprite || m.shader.find("Vertex") != std::string::npos;
            glUniform1f(p.useVertexColor, vertexColors ? 1.0f : 0.0f);
            glUniform1f(p.alphaTest, item.blend.alphaTest ? 1.0f : 0.0f);
            glUniform1f(p.cutoff, item.blend.cutoff);
            glUniform1f(p.premultiply, item.blend.premultiply ? 1.0f : 0.0f);
            const bool jelly = !unlit && IsJelly(m);
            // Sent for every item, since the uniforms inside the branch below are written only for
            // jellies and otherwise keep the last jelly's values.
            glUniform1f(p.jelly, jelly ? 1.0f : 0.0f);
            if (jelly) {
                auto prop = [&](const char* name, float fallback) {
                    return m.HasProperty(name) ? m.GetFloat(name) : fallback;
                };
                glUniform1f(p.clarity, JellyClarity(m, item.blend));
                // Only a blending jelly fades through its colour's alpha; an opaque one is whole.
                glUniform1f(p.jellyFade, item.blend.blending() ? 1.0f : 0.0f);
                glUniform1f(p.density, prop("_Density", 2.5f));
                glUniform1f(p.glitter, prop("_Glitter", 0.0f));
                glUniform1f(p.pearl, Clamp01(prop("_Pearl", 0.0f)));
                glUniform1f(p.envIntensity, prop("_EnvIntensity", 1.0f));
                glUniform1f(p.thicknessScale, prop("_ThicknessScale", 1.0f));
                const bool env = bind(5, "_EnvMap", s.white);
                // Reflections need both the sharp and the blurred map; if the first is missing the
                // second is not even bound.
                glUniform1f(p.useEnv, env && bind(6, "_EnvBlur", s.white) ? 1.0f : 0.0f);
            }

            // A copy, so the particle default below changes how this item is drawn but not the
            // blend state stored in the list.
            BlendState blend = item.blend;
            // Particles whose material names no source factor blend by alpha and write no depth,
            // so that they do not cut holes into one another.
            if (particles && !m.HasProperty("_SrcBlend")) {
                blend.src = BlendFactor::SrcAlpha;
                blend.dst = BlendFactor::OneMinusSrcAlpha;
                blend.zWrite = false;
            }
            if (blend.blending()) {
                glEnable(GL_BLEND);
                // The jelly's colour comes out already multiplied by its own coverage (its
                // clarity, the fresnel rim and its colour's alpha), whichever blend the material
                // names: fade's source-alpha factor would multiply it twice.
                if (jelly) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                else glBlendFunc(GlFactor(blend.src), GlFactor(blend.dst));
            } else {
                glDisable(GL_BLEND);
            }
            // Set for every item, because the shadow pass and the jelly passes leave depth writes
            // switched off.
            glDepthMask(blend.zWrite ? GL_TRUE : GL_FALSE);

            glUniformMatrix4fv(p.model, 1, GL_FALSE, item.model.m);
            float nm[9];
            NormalMatrix(item.model, nm);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);

            // A clear jelly first tints what lies behind it (a multiplying pass that also lays
            // down its depth), then adds its glow and reflections over that.
            if (jelly && JellyClarity(m, item.blend) > 0) {
                glEnable(GL_BLEND);
                // Multiplies what is already on screen by the shader's output: a background of 0.8
                // under an output of 0.5 becomes 0.4.
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                glDepthMask(GL_TRUE);
                glUniform1f(p.transmission, 1.0f);
                bindAndDraw(g, item.subMesh, count);
                glUniform1f(p.transmission, 0.0f);
                // Restores the premultiplied blend for the second pass. Depth writes can go off
                // because the first pass has already laid the depth, and that pass's own fragments
                // still match it under GL_LEQUAL.
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else if (jelly && blend.blending()) {
                // A jelly fading in lays its depth first, so that only its outer surface shows
                // through the fade, not the tucked side beneath its rim.
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glDepthMask(GL_TRUE);
                bindAndDraw(g, item.subMesh, count);
                // Colour writes must be back on before the draw below, or the jelly would leave
                // nothing but depth.
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glDepthMask(GL_FALSE);
            }
            bindAndDraw(g, item.subMesh, count);
        }
        // The overlay uses locations 0 to 2 with its own layout, so the world's arrays are closed
        // before it opens the ones it needs.
        for (GLuint a = kPosition; a <= kColor; ++a) glDisableVertexAttribArray(a);
    }

    if (ui && !ui->quads.empty()) {
        const std::vector<UiQuad>& quads = ui->quads;
        glUseProgram(s.overlayProgram);
        glUniform2f(s.overlayScreen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(s.overlayTex, 0);
        // With no depth test the quads cover the world and one another purely in list order, later
        // ones on top.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, s.overlayBuffer);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        // Two unclipped quads match whatever their clipRect holds, since the rectangle has no
        // meaning then. Clipped ones must agree exactly.
        auto sameClip = [](const UiQuad& a, const UiQuad& b) {
            return a.clipped == b.clipped &&
                   (!a.clipped || (a.clipRect.x == b.clipRect.x && a.clipRect.y == b.clipRect.y &&
                                   a.clipRect.width == b.clipRect.width && a.clipRect.height == b.clipRect.height));
        };
        // Consecutive quads sharing a texture and a clip go out in one draw.
        size_t i = 0;
        // Each round draws the run from i up to j. The quad at i always matches itself, so the
        // loop moves on by at least one. Only neighbours are merged, because order decides what
        // covers what: textures A, A, B, A take three draws.
        while (i < quads.size()) {
            size_t j = i;
            s.scratch.clear();
            while (j < quads.size() && quads[j].texture == quads[i].texture && sameClip(quads[j], quads[i])) {
                const UiQuad& q = quads[j];
                float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.width, y1 = q.rect.y + q.rect.height;
                float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.width, v1 = q.uv.y + q.uv.height;
                // Two triangles sharing the diagonal from the first corner to the third. With 8
                // floats a vertex a quad takes 48 floats, or 192 bytes.
                const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                             {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
                for (const auto& c : corners)
                    s.scratch.insert(s.scratch.end(),
                                     {c[0], c[1], c[2], c[3], q.color.r, q.color.g, q.color.b, q.color.a});
                ++j;
            }
            if (quads[i].clipped) {
                const Rect& c = quads[i].clipRect;
                glEnable(GL_SCISSOR_TEST);
                // The rectangle goes to GL as it is, so it must already be in window pixels
                // counted from the bottom left. A negative size would raise a GL error and leave
                // the previous rectangle in force, so it is raised to zero, which clips
                // everything.
                glScissor(static_cast<GLint>(c.x), static_cast<GLint>(c.y),
                          static_cast<GLsizei>(std::max(0.0f, c.width)),
                          static_cast<GLsizei>(std::max(0.0f, c.height)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // Binds on unit 0, made active above. A quad without a texture samples white and shows
            // its plain colour.
            glBindTexture(GL_TEXTURE_2D, s.Texture(quads[i].texture, s.white, stats_));
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.scratch.size() * 4), s.scratch.data(),
                         GL_STREAM_DRAW);
            // The stride is 8 floats of 4 bytes: position at 0, uv at 8 and colour at 16.
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>((j - i) * 6));
            ++stats_.drawCalls;
            i = j;
        }
        // The scissor limits glClear as well, so leaving it on would let the next frame clear only
        // the last clip rectangle.
        glDisable(GL_SCISSOR_TEST);
        for (GLuint a = 0; a < 3; ++a) glDisableVertexAttribArray(a);
    }
    glDepthMask(GL_TRUE);
    // Comes last because it moves the frame number on and may erase cache entries, while the
    // drawing above holds pointers into the mesh cache.
    s.Sweep();
}

// Copies the framebuffer into tightly packed RGBA bytes, with the bottom row first as GL delivers
// it. A size of zero or less gives false and leaves rgba untouched.
bool GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    if (width <= 0 || height <= 0) return false;
    // Widening the first factor makes the whole product size_t, so a large image does not overflow
    // int.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace gloop::gl
