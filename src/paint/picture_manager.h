// The drawing mode's canvas and its base image: clears, the mixing game's two colour discs,
// the third disc, and seven colouring-in picture sets with a slide index.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class Image;

class PictureManager : public Behaviour {
public:
    static PictureManager* Instance;

    static constexpr int kWidth = 192;
    static constexpr int kHeight = 256;
    static constexpr int kPictureSets = 7;

    /// The canvas the painter paints on; the painter's canvas on this object when unset.
    std::shared_ptr<Texture2D> drawTexture;
    /// The seven picture sets, pictures by resource path so that only the shown one is loaded.
    std::vector<std::string> pictureSet1, pictureSet2, pictureSet3, pictureSet4, pictureSet5, pictureSet6, pictureSet7;
    int currentPicture = 0;
    std::vector<std::string> currentPictureSet;
    Ref<GameObject> prevButton;
    Ref<GameObject> nextButton;
    std::map<int, std::vector<std::string>> results;
    /// The base image a clear restores: kWidth × kHeight colours, row-major from the bottom row.
    std::vector<Color> eraseColors;
    Vector2 point1{60, 180};  ///< first disc centre, canvas pixels
    Vector2 point2{130, 80};
    float maxDistance = 40;  ///< disc radius, canvas pixels
    Vector2 point3{96, 128};
    Color thirdColor = Color::white();
    /// Shows the current picture's outline over the canvas; optional.
    Ref<Image> pictureView;

    void ClearMainTexture();
    void ClearMainTexture_White();
    void StartGradient(const Color& c1, const Color& c2);
    void InitEraseColors(const Color& c1, const Color& c2);
    void AddThirdColor(const Color& clr);
    /// Clears the canvas and starts set `index` at its first slide; an index outside 0..6
    /// keeps the current set.
    void SetCurrentPictures(int index);
    void FillResults();
    /// At the first (last) slide they do nothing: the buttons that call them are hidden there.
    void PrevSlide();
    void NextSlide();
    void Test();
    /// The set shown, -1 before any.
    int pictureSetIndex() const { return setIndex_; }

    void ReadFields(const Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    bool DumpState(DumpWriter& out) const override;

private:
    void SendToPainter(const std::string& name, const MessageArg& arg);
    /// The outline view shows the current slide while a set is chosen.
    void ShowPicture();
    void HidePicture();
    int setIndex_ = -1;
};

}  // namespace gloop
