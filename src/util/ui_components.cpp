/*
 * Implements small interface behaviours that take their settings from scene fields and are driven
 * by message name; a name a component does not know returns false. ToastMaker copies a template
 * and hands the text to the copy's Toast, which then fades on its own clock and destroys its
 * object. SelectScript swaps two panels and publishes itself through a static pointer from Awake
 * until OnDestroy.
 */
#include "util/ui_components.h"

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

// --- Toast ----------------------------------------------------------------------------------

void Toast::FindLabel() {
    // A label that is already set is kept. Otherwise one on the object itself wins over one below
    // it.
    if (label) return;
    Label* l = GetComponent<Label>();
    if (!l) l = gameObject()->GetComponentInChildren<Label>(true);
    label = l;
}

void Toast::SetText(const std::string& text) {
    label = nullptr;  // the object's own label, even if a field pointed elsewhere
    FindLabel();
    if (Label* l = label.get()) l->SetText(text);
    else Log::Warning("Toast has no label: " + gameObject()->name);
}

void Toast::DestroyToast() { Destroy(gameObject()); }

void Toast::ReadFields(const Fields& f) {
    f.Get("fadeTime", fadeTime);
    f.GetRef("label", label);
}

void Toast::DumpFields(DumpWriter& out) const {
    out.Set("fadeTime", fadeTime);
    // Written but not read back in ReadFields, because Start sets it from the clock.
    out.Set("startTime", startTime);
}

bool Toast::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "SetText") {
        SetText(arg.s);
        return true;
    }
    if (name == "DestroyToast") {
        DestroyToast();
        return true;
    }
    return false;
}

void Toast::Start() {
    // The fade counts from here, not from the moment the text was set.
    startTime = Time::time();
    // A toast shown without SetText still fades its label rather than fading nothing.
    FindLabel();
}

void Toast::Update() {
    // A fade time of zero or less would divide by zero (and 0 / 0 never reaches 0, so the
    // toast would stay forever); it means "gone at once".
    // The elapsed time in double, then to float: two float clock readings subtract to a
    // hair under the fade time, and the toast would stay one frame too long.
    float alpha = fadeTime > 0 ? 1.0f - static_cast<float>(Time::time() - startTime) / fadeTime : 0.0f;
    // With a fadeTime of 2, half a second after Start gives 1 - 0.5 / 2 = 0.75, and two seconds
    // give 0.
    if (Label* l = label.get()) l->SetAlpha(alpha);
    // Kept outside the label check so that a toast without a label still goes away. A late frame
    // can take alpha below zero, hence the <=.
    if (alpha <= 0.0f) Destroy(gameObject());
}

// --- Polka ----------------------------------------------------------------------------------

void Polka::SetColor(int clr) {
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    // Three sprites accept 0 to 2, and an empty list refuses every index.
    if (clr < 0 || clr >= static_cast<int>(sprites.size())) {
        Log::Warning("Polka.SetColor: index " + std::to_string(clr) + " outside the " + std::to_string(sprites.size()) +
                     " sprites of " + gameObject()->name);
        return;
    }
    if (auto* img = GetComponent<Image>()) img->sprite = sprites[static_cast<size_t>(clr)];
    else Log::Warning("Polka has no sprite widget: " + gameObject()->name);
}

void Polka::ReadFields(const Fields& f) { f.GetAssets("sprites", sprites); }

bool Polka::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name != "SetColor") return false;
    SetColor(arg.AsInt());
    return true;
}

// --- SelectScript ---------------------------------------------------------------------------

SelectScript* SelectScript::Instance = nullptr;

namespace {
// A reference the scene left unset is skipped, so a screen may lack some of its panels.
void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace

void SelectScript::ShowGame() {
    Show(gameContainer, true);
    OpenWebCamContainer();
}

// This and OpenCurrentPhotoContainer set both panels each time, in opposite ways, so the live view
// and the photo do not show together.
void SelectScript::OpenWebCamContainer() {
    Show(webCamContaner, true);
    Show(currentPhotoContaner, false);
}

void SelectScript::OpenCurrentPhotoContainer() {
    Show(webCamContaner, false);
    Show(currentPhotoContaner, true);
}

void SelectScript::ReadFields(const Fields& f) {
    f.GetRef("gameContainer", gameContainer);
    f.GetRef("webCamContaner", webCamContaner);
    f.GetRef("currentPhotoContaner", currentPhotoContaner);
}

bool SelectScript::DumpState(DumpWriter& out) const {
    // The reference is tested before it is followed, so an unset panel is reported as not shown.
    auto shown = [](const Ref<GameObject>& go) { return go && go->activeSelf(); };
    out.Set("gameContainer", shown(gameContainer));
    out.Set("webCamContaner", shown(webCamContaner));
    out.Set("currentPhotoContaner", shown(currentPhotoContaner));
    return true;
}

bool SelectScript::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "ShowGame") ShowGame();
    else if (name == "OpenWebCamContainer") OpenWebCamContainer();
    else if (name == "OpenCurrentPhotoContainer") OpenCurrentPhotoContainer();
    else return false;
    return true;
}

void SelectScript::Awake() { Instance = this; }
void SelectScript::Start() { ShowGame(); }
void SelectScript::OnDestroy() {
    // If a second SelectScript woke later, Instance already points to it, and destroying the older
    // one must not clear it.
    if (Instance == this) Instance = nullptr;
}

// --- ClosePopup -----------------------------------------------------------------------------

void ClosePopup::OnClick() {
    if (GameObject* p = popup.get()) p->SetActive(false);
}

void ClosePopup::ReadFields(const Fields& f) { f.GetRef("popup", popup); }

bool ClosePopup::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

// --- ToastMaker -----------------------------------------------------------------------------

Toast* ToastMaker::MakeToast(const std::string& message) {
    GameObject* tmpl = toastTemplate.get();
    if (!tmpl) {
        Log::Warning("ToastMaker has no toast template: " + gameObject()->name);
        return nullptr;
    }
    GameObject* parent = toastContainer ? toastContainer.get() : gameObject();
    GameObject* go = Instantiate(tmpl, parent->transform());
    go->name = "Toast";
    // The copy is switched on here because the template is kept inactive.
    go->SetActive(true);
    Toast* toast = go->GetComponent<Toast>();
    // A template without a Toast still works: the added one fades over the default fadeTime of one
    // second.
    if (!toast) toast = go->AddComponent<Toast>();
    // SetText searches the copy for its label, whatever the label field held before.
    toast->SetText(message);
    return toast;
}

void ToastMaker::ReadFields(const Fields& f) {
    f.GetRef("toastTemplate", toastTemplate);
    f.GetRef("toastContainer", toastContainer);
}

bool ToastMaker::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name != "MakeToast") return false;
    // The returned toast is dropped, so the message counts as handled even when there was no
    // template.
    MakeToast(arg.s);
    return true;
}

void RegisterUiUtilComponents() {
    RegisterComponent<Toast>("Toast");
    RegisterComponent<Polka>("Polka");
    RegisterComponent<SelectScript>("SelectScript");
    RegisterComponent<ClosePopup>("ClosePopup");
    RegisterComponent<ToastMaker>("ToastMaker");
}

}  // namespace gloop
