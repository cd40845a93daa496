// Small interface components: a fading toast, a sprite switcher and popup buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/texture.h"
#include "platform/ui/widgets.h"

namespace gloop {

/// A message whose label fades out over `fadeTime` seconds of game time; the object is
/// destroyed when it has faded.
class Toast : public Behaviour {
public:
    float fadeTime = 1.0f;   ///< seconds
    double startTime = 0.0;  ///< game time when the toast started (double, as the clock)
    Ref<Label> label;

    /// Takes the object's label (on it or below it) and shows `text` on it.
    void SetText(const std::string& text);
    /// Destroys the toast object at once (at the end of this frame).
    void DestroyToast();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void Start() override;
    void Update() override;

private:
    void FindLabel();
};

/// Shows one of several sprites on the object's sprite widget.
class Polka : public Behaviour {
public:
    std::vector<std::shared_ptr<Sprite>> sprites;

    /// The widget shows sprites[clr]; an index outside the list is logged and ignored.
    void SetColor(int clr);

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// Switches the drawing screen between its live view and the captured photo.
class SelectScript : public Behaviour {
public:
    static SelectScript* Instance;

    Ref<GameObject> gameContainer;
    Ref<GameObject> webCamContaner;
    Ref<GameObject> currentPhotoContaner;

    void ShowGame();
    void OpenWebCamContainer();
    void OpenCurrentPhotoContainer();

    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

/// Hides a popup when its close button is clicked.
class ClosePopup : public Behaviour {
public:
    Ref<GameObject> popup;

    void OnClick();

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// Makes toasts: copies of an (inactive) template object shown under a container.
class ToastMaker : public Behaviour {
public:
    Ref<GameObject> toastTemplate;
    Ref<GameObject> toastContainer;  ///< the maker's own object when unset

    /// The new toast, or nullptr (with a warning) when there is no template.
    Toast* MakeToast(const std::string& message);

    void ReadFields(const Fields& f) override;
    /// "MakeToast" with the text as argument.
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// Registers "Toast", "Polka", "SelectScript", "ClosePopup" and "ToastMaker".
void RegisterUiUtilComponents();

}  // namespace gloop
