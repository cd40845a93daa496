#include "util/game_utils.h"

#include <cctype>
#include <cmath>

#include "platform/engine/resources.h"
#include "platform/engine/time.h"

namespace gloop {

float GameUtils::LerpTimeFactor(float changeRate, float refFPS, float deltaTime) {
    if (refFPS == -1.0f) refFPS = referenceFPS;
    // The two fixed points are answered before the frame time is read.
    if (changeRate == 0.0f) return 0.0f;
    if (changeRate == 1.0f) return 1.0f;
    if (deltaTime == -1.0f) deltaTime = Time::deltaTime();
    // (1 - rate) is what survives one reference frame; a frame of deltaTime lasts
    // refFPS * deltaTime reference frames.
    return 1.0f - std::pow(1.0f - changeRate, refFPS * deltaTime);
}

std::string GameUtils::CleanObjName(const std::string& name) {
    std::string s = name.substr(0, name.find('('));
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::shared_ptr<Sprite> ResourcesLoader::LoadSprite(const std::string& path) { return Resources::Load<Sprite>(path); }

std::shared_ptr<Material> ResourcesLoader::LoadMaterial(const std::string& path) {
    return Resources::Load<Material>(path);
}

void StandardShaderUtils::ChangeRenderMode(Material& m, BlendMode blendMode) {
    struct Row {
        int src, dst, zwrite;
        bool alphaTest, alphaBlend, premultiply;
        int queue;
    };
    // Blend factors: 0 zero, 1 one, 5 source alpha, 10 one minus source alpha.
    static const Row kRows[] = {
        {1, 0, 1, false, false, false, -1},    // Opaque: the shader's own queue
        {1, 0, 1, true, false, false, 2450},   // Cutout
        {5, 10, 0, false, true, false, 3000},  // Fade
        {1, 10, 0, false, false, true, 3000},  // Transparent
    };
    int index = static_cast<int>(blendMode);
    if (index < 0 || index > 3) return;
    const Row& r = kRows[index];
    m.SetInt("_SrcBlend", r.src);
    m.SetInt("_DstBlend", r.dst);
    m.SetInt("_ZWrite", r.zwrite);
    auto keyword = [&m](const char* k, bool on) { on ? m.EnableKeyword(k) : m.DisableKeyword(k); };
    keyword("_ALPHATEST_ON", r.alphaTest);
    keyword("_ALPHABLEND_ON", r.alphaBlend);
    keyword("_ALPHAPREMULTIPLY_ON", r.premultiply);
    m.renderQueue = r.queue;
}

}  // namespace gloop
