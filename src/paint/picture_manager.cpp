/*
 * Keeps the canvas and the image that a clear puts back on it, and steps through the outline
 * pictures of a chosen set. Start finds or makes the canvas and clears it. The gradient and white
 * paths first rewrite eraseColors, then ClearMainTexture copies that buffer to the texture and
 * messages the painter. Choosing a set copies its paths out of results, which FillResults must
 * have filled before, and the slide methods move currentPicture within that copy.
 */
#include "paint/picture_manager.h"

#include "paint/painter.h"
#include "paint/painter_game.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"
#include "util/game_utils.h"

namespace gloop {

PictureManager* PictureManager::Instance = nullptr;

namespace {
constexpr size_t kPixels = static_cast<size_t>(PictureManager::kWidth) * PictureManager::kHeight;

// The edge counts as inside: with centre (60, 180) and radius 40, pixel (100, 180) gives 1600 <=
// 1600 and is in, while (101, 180) gives 1681 and is out.
bool InDisc(Vector2 centre, float radius, int x, int y) {
    // Whole pixel coordinates: the test is on the pixel's corner, not its centre.
    const float dx = static_cast<float>(x) - centre.x, dy = static_cast<float>(y) - centre.y;
    return dx * dx + dy * dy <= radius * radius;
}
}  // namespace

void PictureManager::ReadFields(const Fields& f) {
    f.GetAsset("drawTexture", drawTexture);
    // The order matters: entry k is read from the key numbered k + 1, so entry 0 takes
    // "pictureSet1".
    std::vector<std::string>* sets[] = {&pictureSet1, &pictureSet2, &pictureSet3, &pictureSet4,
                                        &pictureSet5, &pictureSet6, &pictureSet7};
    for (int k = 0; k < kPictureSets; ++k) {
        const std::string key = "pictureSet" + std::to_string(k + 1);
        f.Get(key.c_str(), *sets[k]);
    }
    f.GetRef("prevButton", prevButton);
    f.GetRef("nextButton", nextButton);
    f.Get("point1", point1);
    f.Get("point2", point2);
    f.Get("maxDistance", maxDistance);
    f.Get("point3", point3);
    f.GetRef("pictureView", pictureView);
}

void PictureManager::Awake() {
    Instance = this;
    // Filled here so that the clear in Start already has a full buffer of 192 * 256 = 49152
    // colours to copy.
    eraseColors.assign(kPixels, Color::clear());
}

void PictureManager::OnDestroy() {
    // A newer instance may have taken the pointer over in its Awake; it must not be cleared then.
    if (Instance == this) Instance = nullptr;
}

void PictureManager::Start() {
    // The canvas is the painter's: on this object, or on the drawing mode's.
    Painter* painter = GetComponent<Painter>();
    if (!painter && PainterGame::Instance) painter = PainterGame::Instance->GetComponent<Painter>();
    // The texture is shared with the painter, not copied, so clears here change what the painter
    // holds. A canvas set in the scene wins over it.
    if (!drawTexture && painter) drawTexture = painter->baseTex;
    if (!drawTexture) {
        Log::Warning("PictureManager: no canvas on " + gameObject()->path() + "; one is made");
        drawTexture = std::make_shared<Texture2D>(kWidth, kHeight);
    }
    ClearMainTexture();
    FillResults();
}

void PictureManager::SendToPainter(const std::string& name, const MessageArg& arg) {
    GameObject* target = PainterGame::Instance ? PainterGame::Instance->gameObject() : gameObject();
    target->SendMessage(name, arg);
}

void PictureManager::ClearMainTexture() {
    if (!drawTexture) return;
    // eraseColors is laid out for this size; another width would shear its rows.
    if (drawTexture->width() != kWidth || drawTexture->height() != kHeight) drawTexture->Resize(kWidth, kHeight);
    drawTexture->SetPixels(0, 0, kWidth, kHeight, eraseColors);
    drawTexture->Apply();
    SendToPainter("SetCanDraw", 2);
}

void PictureManager::ClearMainTexture_White() {
    eraseColors.assign(kPixels, Color::white());
    HidePicture();
    ClearMainTexture();
}

void PictureManager::StartGradient(const Color& c1, const Color& c2) {
    // The buffer must be rebuilt before the clear, which only copies what it finds there.
    InitEraseColors(c1, c2);
    HidePicture();
    ClearMainTexture();
    // A two-key gradient, c1 at 0.4 and c2 at 0.6 with opaque alpha keys, read at 0.5: the
    // colours' halfway point, alpha 1.
    Color target = Color::Lerp(c1, c2, 0.5f);
    target.a = 1;
    SendToPainter("InitGradientGame", target);
}

void PictureManager::InitEraseColors(const Color& c1, const Color& c2) {
    eraseColors.resize(kPixels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Where the discs overlap the first one wins, since point2 is tested only for pixels
            // outside point1's disc. Pixels in neither become white.
            Color& c = eraseColors[static_cast<size_t>(y) * kWidth + x];
            if (InDisc(point1, maxDistance, x, y)) c = c1;
            else if (InDisc(point2, maxDistance, x, y)) c = c2;
            else c = Color::white();
        }
}

void PictureManager::AddThirdColor(const Color& clr) {
    if (!drawTexture) return;
    thirdColor = clr;
    // Takes the canvas as it is now, paint included, as the new base image, so a later clear
    // restores that state together with the third disc.
    eraseColors = drawTexture->GetPixels();
    const int w = drawTexture->width(), h = drawTexture->height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (InDisc(point3, maxDistance, x, y)) eraseColors[static_cast<size_t>(y) * w + x] = thirdColor;
    drawTexture->SetPixels(eraseColors);
    drawTexture->Apply();
}

void PictureManager::FillResults() {
    const std::vector<std::string>* sets[] = {&pictureSet1, &pictureSet2, &pictureSet3, &pictureSet4,
                                              &pictureSet5, &pictureSet6, &pictureSet7};
    for (int k = 0; k < kPictureSets; ++k) results[k] = *sets[k];
}

// Needs results to be filled: before FillResults has run, every index takes the warning branch.
// The slide goes back to 0 even when the index is refused and the old set stays.
void PictureManager::SetCurrentPictures(int index) {
    ClearMainTexture();
    currentPicture = 0;
    if (auto it = results.find(index); it != results.end() && index >= 0 && index < kPictureSets) {
        currentPictureSet = it->second;
        setIndex_ = index;
    } else {
        Log::Warning("PictureManager: no picture set " + std::to_string(index) + "; the current one stays");
    }
    // Slide 0 of a fresh set: nothing before it, and more after it when there are more.
    if (GameObject* prev = prevButton.get()) prev->SetActive(false);
    if (GameObject* next = nextButton.get()) next->SetActive(currentPictureSet.size() > 1);
    ShowPicture();
}

void PictureManager::PrevSlide() {
    if (currentPicture <= 0) return;
    --currentPicture;
    if (currentPicture == 0)
        if (GameObject* prev = prevButton.get()) prev->SetActive(false);
    // Having stepped back, there is a later slide again, so the next button returns if NextSlide
    // had hidden it.
    if (GameObject* next = nextButton.get(); next && !next->activeSelf()) next->SetActive(true);
    ShowPicture();
}

void PictureManager::NextSlide() {
    // An empty set gives -1, so slide 0 already counts as past the end and the call returns. With
    // three pictures last is 2, and the step from 1 to 2 hides the next button.
    const int last = static_cast<int>(currentPictureSet.size()) - 1;
    if (currentPicture >= last) return;
    ++currentPicture;
    if (currentPicture == last)
        if (GameObject* next = nextButton.get()) next->SetActive(false);
    if (GameObject* prev = prevButton.get(); prev && !prev->activeSelf()) prev->SetActive(true);
    ShowPicture();
}

void PictureManager::Test() { StartGradient(Color(0, 1, 0, 1), Color(0, 0, 1, 1)); }

void PictureManager::ShowPicture() {
    Image* view = pictureView.get();
    if (!view) return;
    // False for an empty set; the sprite then stays null and the view is hidden below, just as
    // when a load fails.
    const bool has = currentPicture >= 0 && currentPicture < static_cast<int>(currentPictureSet.size());
    std::shared_ptr<Sprite> sprite;
    if (has) {
        const std::string& path = currentPictureSet[static_cast<size_t>(currentPicture)];
        sprite = ResourcesLoader::LoadSprite(path);
        if (!sprite) Log::Warning("PictureManager: picture not found: " + path);
    }
    // The old outline is dropped here; the next catalogue refill releases its pixels.
    view->sprite = sprite;
    view->gameObject()->SetActive(sprite != nullptr);
}

// Leaves currentPicture and the set alone, so a later slide step brings the view back.
void PictureManager::HidePicture() {
    if (Image* view = pictureView.get()) {
        view->sprite = nullptr;
        view->gameObject()->SetActive(false);
    }
}

bool PictureManager::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "ClearMainTexture") ClearMainTexture();
    else if (name == "ClearMainTexture_White") ClearMainTexture_White();
    else if (name == "SetCurrentPictures") SetCurrentPictures(arg.AsInt());
    else if (name == "FillResults") FillResults();
    else if (name == "PrevSlide") PrevSlide();
    else if (name == "NextSlide") NextSlide();
    else if (name == "Test") Test();
    else return false;
    return true;
}

bool PictureManager::DumpState(DumpWriter& out) const {
    out.Set("currentPicture", currentPicture);
    out.Set("pictureSet", setIndex_);
    out.Set("pictures", static_cast<int>(currentPictureSet.size()));
    return true;
}

}  // namespace gloop
