#include "lattice/texture_readable.h"

namespace gloop {

std::shared_ptr<Texture2D> TextureToReadable(const Texture2D& texture) {
    // A GPU texture need not be readable; drawing it into a render target and reading that
    // back always is.
    const int w = texture.width(), h = texture.height();
    std::shared_ptr<RenderTexture> target = RenderTexture::GetTemporary(w, h);
    if (!target) return nullptr;  // empty texture; GetTemporary has said why
    Graphics::Blit(texture, *target);
    auto copy = std::make_shared<Texture2D>(w, h);
    copy->name = texture.name;
    // The copy is drawn in the original's place, so it tiles and filters the same way.
    copy->wrapMode = texture.wrapMode;
    copy->filterMode = texture.filterMode;
    copy->SetPixels32(target->GetPixels32());
    copy->Apply();
    RenderTexture::ReleaseTemporary(target);
    return copy;
}

}  // namespace gloop
