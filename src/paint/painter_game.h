// The drawing mode: plain drawing with colour buttons, the colour-mixing game with its
// colour rows and third colour, the width and colour panels, the webcam controls, and
// screenshots saved where the player keeps pictures.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "economy/catalogue_records.h"
#include "economy/optimization_parms.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace gloop {

class Image;
class Painter;

/// A colour button of plain drawing.
class ColorValue : public Behaviour {
public:
    Color color = Color::black();

    /// Sends "SetBrushColor" with `color` to the drawing mode's object.
    void OnClick();

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// A colour button of the mixing game: a first (Up) or second (Down) colour, or a third
/// colour (Additional) added over the picture.
class Mode3_SelectColor : public Behaviour {
public:
    Color color = Color::white();
    Mode3_SelectColor_Type type = Mode3_SelectColor_Type::Up;
    Ref<Image> sprite;                  ///< the swatch tinted with `color`; the Image on the object when unset
    Ref<GameObject> activeColorSprite;  ///< the selection marker

    void OnClick() { SetThisColor(); }
    void SetThisColor();
    void Deselect();
    /// Tints the swatch with `color`.
    void UpdateColor();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// A mixing colour's catalogue cell.
class OptimPref_Mode3 : public OptimPref_Par {
public:
    Ref<Mode3_SelectColor> mode3_SelectColor;  ///< the selector on the cell when unset

    /// Copies colour and kind, refreshes the swatch and lists an Up or Down selector with the
    /// drawing mode (once: a reload does not list the same selector again).
    void SetAction(const OptimizeItemInfoParms& record) override;
    void ReadFields(const Fields& f) override;
};

class PainterGame : public Behaviour {
public:
    static PainterGame* Instance;
    /// Local time used for screenshot names; tests replace it.
    static std::time_t (*localClock)();

    int levelIndex = 0;
    std::string productName;  ///< sub-folder and file-name prefix of screenshots
    Ref<GameObject> toastTemplate;
    Ref<GameObject> toastContainer;
    std::vector<Ref<GameObject>> switchoffObjects;  ///< hidden while a screenshot is taken
    std::vector<Ref<GameObject>> webcamControls;
    std::vector<Ref<GameObject>> paintControls;
    bool isProcessing = false;  ///< a screenshot is in progress
    std::string pathStart;      ///< the pictures folder, as the device's picture saver names it
    bool webCamActive = false;
    std::vector<Ref<Mode3_SelectColor>> colorsUP;
    std::vector<Ref<Mode3_SelectColor>> colorsDown;
    std::vector<Ref<OptimizationMixingColors>> selectColors;
    Color colorUp = Color::white();
    Color colorDown = Color::white();
    Ref<GameObject> thirdColorSelect;
    Ref<OptimizationMixingColors> selectMode3;
    Ref<GameObject> btnOpenThirdColorSelect;

    bool isMixing = false;       ///< the mixing game is open (plain drawing otherwise)
    std::string lastScreenshot;  ///< where the last screenshot went ("" before any)

    static constexpr int kStartBrushSize = 4;
    static constexpr float kStartBrushHardness = 10;
    static constexpr int kMixingBrushSize = 16;
    static constexpr float kMixingStartHardness = 0.36f;

    /// menuArgs[0] (when there is one) picks the picture set; the time scale goes back to 1.
    void LoadLevel(const std::vector<int>& menuArgs);
    void Close() {}
    void ToggleWebcam();
    /// Starts a screenshot unless one is in progress.
    void CapturePicture();
    void MakeToast(const std::string& message);
    void SwitchOffObjects(bool active);
    void ShowColorCircle() { Send("SetCanDraw", 1); }
    void ShowWidthSlider() { Send("SetCanDraw", 1); }
    void CloseColorCircle() { Send("SetCanDraw", 2); }
    void CloseWidthSlider() { Send("SetCanDraw", 2); }
    void SliderChange() {}
    void DeselectAllColors_Up();
    void DeselectAllColors_Down();
    void OpenMixingGame();
    /// Back to plain drawing after the mixing game: the painter stops smearing and gets the
    /// last plain colour, size and hardness again.
    void OpenPlainDrawing();
    void MixingGame_SetColor(const Color& color, bool isUp);
    void UpdateColors();
    void BtnStart();
    void OpenThirdColorSelect();
    void CloseThirdColorSelect();
    void AddThirdColor(const Color& clr);
    /// The screenshot's file name for this local time: productName + "_" +
    /// "yyyy-MM-dd-HHmmss" + ".png".
    std::string ScreenshotName(std::time_t when) const;

    void ReadFields(const Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    bool DumpState(DumpWriter& out) const override;

private:
    void Send(const std::string& name, const MessageArg& arg);
    /// Steps 2 to 5 of a screenshot: capture, encode, save, tell the player.
    void SaveScreen();
    void FinishScreen();
    Painter* painter() const;

    RoutineId capture_ = 0;
    Color plainColor_{1, 0, 0, 1};
    int plainSize_ = kStartBrushSize;
};

}  // namespace gloop
