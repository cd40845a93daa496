/*
 * Runs the drawing mode around a painter that sits on the same object and is steered by messages
 * such as "SetBrushColor" and "SetCanDraw". Buttons and catalogue cells reach the mode through the
 * static Instance, which exists from Awake to OnDestroy, so code outside that span must cope with
 * null. Catalogue cells fill the two colour rows, opening the mixing game selects the first entry
 * of each, and the chosen pair goes to PictureManager as a gradient. The isMixing flag decides
 * whether brush messages are remembered as the plain drawing's choices. Screenshots run as a
 * routine that hides the controls, saves after the frame and then restores them.
 */
#include "paint/painter_game.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "audio/sound_player.h"
#include "paint/painter.h"
#include "paint/picture_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/pictures.h"
#include "platform/engine/scene.h"
#include "platform/engine/texture.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"
#include "util/select_lizun.h"
#include "util/ui_components.h"

namespace gloop {

PainterGame* PainterGame::Instance = nullptr;
// Gives seconds since the epoch, not shifted local time: ScreenshotName does the time zone
// conversion itself, so a replacement must not apply an offset of its own.
std::time_t (*PainterGame::localClock)() = [] { return std::time(nullptr); };

namespace {

// Entries whose object is unset or gone are skipped, so a list may have gaps.
void SetShown(const std::vector<Ref<GameObject>>& objects, bool on) {
    for (const auto& o : objects)
        if (GameObject* go = o.get()) go->SetActive(on);
}

void Show(const Ref<GameObject>& o, bool on) {
    if (GameObject* go = o.get()) go->SetActive(on);
}

// The drawing mode's object, where the painter answers its messages.
GameObject* DrawingObject() { return PainterGame::Instance ? PainterGame::Instance->gameObject() : nullptr; }

}  // namespace

// --- ColorValue -----------------------------------------------------------------------------

void ColorValue::OnClick() {
    if (GameObject* drawing = DrawingObject()) drawing->SendMessage("SetBrushColor", color);
    else Log::Warning("ColorValue: no drawing mode in the scene");
}

void ColorValue::ReadFields(const Fields& f) { f.Get("color", color); }

// Returning false tells the sender that this component does not handle the name; "OnClick" is the
// one name handled here.
bool ColorValue::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

// --- Mode3_SelectColor ----------------------------------------------------------------------

void Mode3_SelectColor::SetThisColor() {
    PainterGame* game = PainterGame::Instance;
    if (!game) {
        Log::Warning("Mode3_SelectColor: no drawing mode in the scene");
        return;
    }
    // For Up and Down the order matters: MixingGame_SetColor first clears the markers of the whole
    // row, this selector's included, so the marker must be shown after it. An Additional colour
    // gets no marker, because picking it closes its panel.
    switch (type) {
        case Mode3_SelectColor_Type::Up:
            game->MixingGame_SetColor(color, true);
            Show(activeColorSprite, true);
            break;
        case Mode3_SelectColor_Type::Down:
            game->MixingGame_SetColor(color, false);
            Show(activeColorSprite, true);
            break;
        case Mode3_SelectColor_Type::Additional:
            game->AddThirdColor(color);
            break;
    }
}

void Mode3_SelectColor::Deselect() { Show(activeColorSprite, false); }

void Mode3_SelectColor::UpdateColor() {
    // The explicit reference wins over an Image on this object; with neither, the colour is kept
    // and nothing is tinted.
    Image* swatch = sprite ? sprite.get() : GetComponent<Image>();
    if (swatch) swatch->color = color;
}

void Mode3_SelectColor::ReadFields(const Fields& f) {
    f.Get("color", color);
    // The kind travels as a number, with the current type as the default. A value outside 0 to 2,
    // such as 3, is dropped and the type stays as it was, so no invalid enumerator gets into
    // SetThisColor.
    int t = static_cast<int>(type);
    f.Get("type", t);
    if (t >= 0 && t <= 2) type = static_cast<Mode3_SelectColor_Type>(t);
    f.GetRef("sprite", sprite);
    f.GetRef("activeColorSprite", activeColorSprite);
}

void Mode3_SelectColor::DumpFields(DumpWriter& out) const {
    out.Set("color", color);
    out.Set("type", Mode3_SelectColor_TypeName(type));
    // Selection has no flag of its own; it is read back from the marker's active state, so a
    // selector without a marker reports false.
    out.Set("selected", activeColorSprite && activeColorSprite->activeSelf());
}

bool Mode3_SelectColor::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "OnClick") OnClick();
    else if (name == "SetThisColor") SetThisColor();
    else if (name == "Deselect") Deselect();
    else if (name == "UpdateColor") UpdateColor();
    else return false;
    return true;
}

// --- OptimPref_Mode3 ------------------------------------------------------------------------

void OptimPref_Mode3::ReadFields(const Fields& f) {
    OptimPref_Par::ReadFields(f);
    f.GetRef("mode3_SelectColor", mode3_SelectColor);
}

void OptimPref_Mode3::SetAction(const OptimizeItemInfoParms& record) {
    // The cast yields null for a record of another kind, which is then refused with a warning
    // before anything in the cell has changed.
    const auto* r = dynamic_cast<const OptimItemInfo_Mode3*>(&record);
    Mode3_SelectColor* selector = mode3_SelectColor ? mode3_SelectColor.get() : GetComponent<Mode3_SelectColor>();
    if (!r || !selector) {
        Log::Warning("OptimPref_Mode3: " + gameObject()->path() + " cannot take this record");
        return;
    }
    selector->color = r->color;
    selector->type = r->type;
    selector->UpdateColor();
    PainterGame* game = PainterGame::Instance;
    // Additional colours are left out of the rows, since OpenMixingGame selects the first entry of
    // each row by itself and a third colour must wait for the player's tap.
    if (!game || r->type == Mode3_SelectColor_Type::Additional) return;
    auto& list = r->type == Mode3_SelectColor_Type::Up ? game->colorsUP : game->colorsDown;
    // Every reload writes the same cells again; listing a selector once keeps the lists from
    // growing with each opening while "the first entry" stays the same one.
    const Ref<Mode3_SelectColor> ref = selector;
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

// --- PainterGame ----------------------------------------------------------------------------

void PainterGame::ReadFields(const Fields& f) {
    f.Get("levelIndex", levelIndex);
    f.Get("productName", productName);
    f.GetRef("toastTemplate", toastTemplate);
    f.GetRef("toastContainer", toastContainer);
    f.GetRefs("switchoffObjects", switchoffObjects);
    f.GetRefs("webcamControls", webcamControls);
    f.GetRefs("paintControls", paintControls);
    f.GetRefs("selectColors", selectColors);
    f.GetRef("thirdColorSelect", thirdColorSelect);
    f.GetRef("selectMode3", selectMode3);
    f.GetRef("btnOpenThirdColorSelect", btnOpenThirdColorSelect);
}

void PainterGame::Awake() {
    Instance = this;
    Screen::SetNeverSleep(true);
    // The pictures folder is the device's (made when the first picture is saved, not when
    // the game starts: a player who never takes a picture gets no new folder).
    if (PictureSaver* saver = Pictures::saver()) pathStart = saver->Where("");
    // Matches webCamActive, which starts false; ToggleWebcam flips both together from here on.
    SetShown(webcamControls, false);
}

// Brings the painter from its own defaults to plain drawing: canDraw starts at 1 there, which is
// off, and 2 turns painting on. As isMixing is still false, the colour and size handled in
// OnMessage also become the remembered plain choices.
void PainterGame::Start() {
    Send("SetBrushColor", Color(1, 0, 0, 1));
    Send("SetCanDraw", 2);
    Send("SetBrushSize", kStartBrushSize);
    Send("SetBrushHardness", kStartBrushHardness);
}

void PainterGame::OnDisable() {
    // A screenshot cut short (the drawing object hidden mid-capture) must not leave the
    // controls hidden or further captures refused.
    if (isProcessing) FinishScreen();
}

void PainterGame::OnDestroy() {
    // Clears the pointer only if it still names this object, so a newer instance that has already
    // registered in Awake is not wiped out by the old one's end.
    if (Instance == this) Instance = nullptr;
}

Painter* PainterGame::painter() const { return GetComponent<Painter>(); }

void PainterGame::Send(const std::string& name, const MessageArg& arg) { gameObject()->SendMessage(name, arg); }

void PainterGame::LoadLevel(const std::vector<int>& menuArgs) {
    // Without an argument the level and the picture set stay as they are, and only the time scale
    // is reset.
    if (!menuArgs.empty()) {
        levelIndex = menuArgs[0];
        if (PictureManager::Instance) PictureManager::Instance->SetCurrentPictures(levelIndex);
    }
    Time::SetTimeScale(1);
}

void PainterGame::ToggleWebcam() {
    webCamActive = !webCamActive;
    // 1 turns painting off while the webcam controls are up. The painter also forgets its current
    // drag on this message, so no stroke carries over the switch.
    Send("SetCanDraw", webCamActive ? 1 : 2);
    SetShown(webcamControls, webCamActive);
    SetShown(paintControls, !webCamActive);
}

void PainterGame::MakeToast(const std::string& message) {
    GameObject* tmpl = toastTemplate.get();
    if (!tmpl) {
        Log::Warning("PainterGame: no toast template; " + message);
        return;
    }
    GameObject* parent = toastContainer ? toastContainer.get() : gameObject();
    GameObject* go = Instantiate(tmpl, parent->transform());
    go->name = "Toast";
    // The copy is activated explicitly, so the template itself may stay inactive in the scene.
    go->SetActive(true);
    Toast* toast = go->GetComponent<Toast>();
    // A template without a Toast component still works, because one is added to the copy.
    if (!toast) toast = go->AddComponent<Toast>();
    toast->SetText(message);
}

void PainterGame::SwitchOffObjects(bool active) { SetShown(switchoffObjects, active); }

void PainterGame::DeselectAllColors_Up() {
    for (auto& c : colorsUP)
        if (c) c->Deselect();
}

void PainterGame::DeselectAllColors_Down() {
    for (auto& c : colorsDown)
        if (c) c->Deselect();
}

void PainterGame::OpenMixingGame() {
    // Must come before the size message below: while it is false, OnMessage would record the
    // mixing size 16 as the plain size, and OpenPlainDrawing would bring back 16 instead of the
    // player's choice.
    isMixing = true;
    for (auto& loader : selectColors)
        if (loader) loader->Load();
    // Selectors survive from an earlier opening with their markers, so both rows are cleared
    // before the first entries are chosen.
    DeselectAllColors_Up();
    DeselectAllColors_Down();
    // The break leaves only the inner loop, so each row gets its first live selector. A row with
    // none keeps the colour it had before.
    for (auto* list : {&colorsUP, &colorsDown})
        for (auto& c : *list)
            if (c) {
                c->SetThisColor();
                break;
            }
    // Each selection above has already refreshed the gradient; this call covers the case where
    // both rows are empty.
    UpdateColors();
    // Zero hardness makes the brush paint nothing while colours are being chosen. The painter
    // stores it as the start hardness too, so a new touch cannot restore an older value; BtnStart
    // raises it.
    Send("SetBrushHardness", 0.0f);
    Send("SetBrushSize", kMixingBrushSize);
    Show(btnOpenThirdColorSelect, false);
}

void PainterGame::OpenPlainDrawing() {
    isMixing = false;
    // The painter has no message that ends its mixing mode; without this a touch would pick
    // up the white canvas and, white being too light for the brush, paint nothing.
    if (Painter* p = painter()) p->isGradientGame = false;
    // isMixing is already false here, so OnMessage records these same values again and the
    // remembered choices do not change. Hardness has no remembered value and returns to the
    // constant 10.
    Send("SetBrushColor", plainColor_);
    Send("SetBrushSize", plainSize_);
    Send("SetBrushHardness", kStartBrushHardness);
}

// Deselects only the row being changed, so the other row keeps its marker and colour, then sends
// both colours on. The caller shows the new marker afterwards.
void PainterGame::MixingGame_SetColor(const Color& color, bool isUp) {
    if (isUp) {
        DeselectAllColors_Up();
        colorUp = color;
    } else {
        DeselectAllColors_Down();
        colorDown = color;
    }
    UpdateColors();
}

void PainterGame::UpdateColors() {
    if (PictureManager::Instance) PictureManager::Instance->StartGradient(colorUp, colorDown);
}

void PainterGame::BtnStart() {
    if (ModeSelectLink* select = ModeSelectLink::Instance)
        if (GameObject* panel = select->MixingGamePanel()) panel->SetActive(false);
    // The painter keeps 0.36 as its start hardness as well, so in its mixing mode each touch
    // begins at 0.36 and fades with travel.
    Send("SetBrushHardness", kMixingStartHardness);
    Show(btnOpenThirdColorSelect, true);
}

void PainterGame::OpenThirdColorSelect() {
    Show(thirdColorSelect, true);
    if (OptimizationMixingColors* loader = selectMode3.get()) loader->Load();
}

void PainterGame::CloseThirdColorSelect() { Show(thirdColorSelect, false); }

void PainterGame::AddThirdColor(const Color& clr) {
    CloseThirdColorSelect();
    if (PictureManager::Instance) PictureManager::Instance->AddThirdColor(clr);
}

// --- screenshots ----------------------------------------------------------------------------
//
// Three moments: now (controls hidden, "capture" plays), the end of this frame (the frame
// was drawn without the controls: read, encode, save, toast), one real second later
// (controls back, captures accepted again).

std::string PainterGame::ScreenshotName(std::time_t when) const {
    // The stamp takes 17 characters and a terminator, well within 32. It starts empty, so if the
    // time cannot be converted a productName of "Art" gives "Art_.png".
    char stamp[32] = "";
    std::tm local{};
    if (localtime_r(&when, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return productName + "_" + stamp + ".png";
}

void PainterGame::CapturePicture() {
    if (isProcessing) return;
    SwitchOffObjects(false);
    if (AudioPlayer::Instance) AudioPlayer::Instance->PlaySound(std::string("capture"));
    // Set before the routine starts, so that OnDisable can tell a capture was cut short and
    // restore the controls.
    isProcessing = true;
    capture_ = StartRoutine(this, Steps({[] { return Wait::EndOfFrame(); },
                                         [this] {
                                             SaveScreen();
                                             return Wait::RealSeconds(1);
                                         },
                                         [this] {
                                             FinishScreen();
                                             return Wait::Done();
                                         }}));
    if (!capture_) FinishScreen();  // a hidden drawing object gets no frames to capture
}

// Runs at the end of the frame, once the controls are no longer drawn. Every outcome ends in a
// toast and a log line, and lastScreenshot changes only after a successful save.
void PainterGame::SaveScreen() {
    Texture2D shot;
    Pictures::CaptureScreen(shot);
    const std::vector<uint8_t> png = shot.EncodeToPNG();
    const std::string name = ScreenshotName(localClock());
    PictureSaver* saver = Pictures::saver();
    // The initial text serves the case of no picture saver; Save receives the string to replace
    // with its own reason.
    std::string savedAs, error = "pictures cannot be saved on this device";
    if (saver && !png.empty() && saver->Save(productName, name, png, savedAs, error)) {
        lastScreenshot = savedAs;
        MakeToast("Capture image at " + saver->Where(productName));
        Log::Info("Screenshot saved to " + savedAs);
        return;
    }
    // An empty encoding is the earlier cause, since Save is not called then, so it overrides the
    // default text.
    if (png.empty()) error = "the screen could not be encoded";
    Log::Warning("Screenshot not saved: " + error);
    MakeToast("Could not save the picture: " + error);
}

// Shared by the routine's last step, a routine that failed to start, and OnDisable.
void PainterGame::FinishScreen() {
    isProcessing = false;
    SwitchOffObjects(true);
}

bool PainterGame::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "LoadLevel") {
        std::vector<int> args;
        // Any other kind of argument leaves the list empty, so LoadLevel keeps the current level.
        if (arg.kind == MessageArg::Kind::Int || arg.kind == MessageArg::Kind::Float) args.push_back(arg.AsInt());
        LoadLevel(args);
    } else if (name == "SetBrushSize" || name == "SetBrushColor") {
        // The painter answers these; the plain drawing's own choices are remembered for the
        // way back from the mixing game.
        if (!isMixing && name == "SetBrushSize") plainSize_ = arg.AsInt();
        // Only a real colour is remembered, as the painter ignores this message with any other
        // kind of argument.
        if (!isMixing && name == "SetBrushColor" && arg.kind == MessageArg::Kind::Color) plainColor_ = arg.color;
        return false;
    } else if (name == "Close") Close();
    else if (name == "ToggleWebcam") ToggleWebcam();
    else if (name == "CapturePicture") CapturePicture();
    else if (name == "MakeToast") MakeToast(arg.s);
    else if (name == "SwitchOffObjects") SwitchOffObjects(arg.AsInt() != 0);
    else if (name == "ShowColorCircle") ShowColorCircle();
    else if (name == "ShowWidthSlider") ShowWidthSlider();
    else if (name == "CloseColorCircle") CloseColorCircle();
    else if (name == "CloseWidthSlider") CloseWidthSlider();
    else if (name == "SliderChange") SliderChange();
    else if (name == "DeselectAllColors_Up") DeselectAllColors_Up();
    else if (name == "DeselectAllColors_Down") DeselectAllColors_Down();
    else if (name == "OpenMixingGame") OpenMixingGame();
    else if (name == "OpenPlainDrawing") OpenPlainDrawing();
    else if (name == "UpdateColors") UpdateColors();
    else if (name == "BtnStart") BtnStart();
    else if (name == "OpenThirdColorSelect") OpenThirdColorSelect();
    else if (name == "CloseThirdColorSelect") CloseThirdColorSelect();
    else if (name == "AddThirdColor" && arg.kind == MessageArg::Kind::Color) AddThirdColor(arg.color);
    else return false;
    return true;
}

bool PainterGame::DumpState(DumpWriter& out) const {
    out.Set("isMixing", isMixing);
    out.Set("webCamActive", webCamActive);
    out.Set("isProcessing", isProcessing);
    out.Set("levelIndex", levelIndex);
    out.Set("lastScreenshot", lastScreenshot);
    out.Set("pathStart", pathStart);
    out.Set("colorUp", colorUp);
    out.Set("colorDown", colorDown);
    out.Set("colorsUP", static_cast<int>(colorsUP.size()));
    out.Set("colorsDown", static_cast<int>(colorsDown.size()));
    return true;
}

}  // namespace gloop
