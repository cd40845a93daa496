#include "host/external_interface_handler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/device.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/texture.h"
#include "platform/engine/time.h"

namespace gloop {

ExternalInterfaceHandler* ExternalInterfaceHandler::mInstance = nullptr;
std::string ExternalInterfaceHandler::mstrMainActivityClassName;
bool ExternalInterfaceHandler::mIsInitialized = false;

namespace {
constexpr int kLastKind = 12;

bool KnownKind(eEXTERNAL_REQ_TYPE kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k <= kLastKind;
}
}  // namespace

std::string RequestKindName(eEXTERNAL_REQ_TYPE kind) {
    switch (kind) {
        case eEXTERNAL_REQ_TYPE::Initialize:
            return "Initialize";
        case eEXTERNAL_REQ_TYPE::Show_Banner_Top_Ads:
            return "Show_Banner_Top_Ads";
        case eEXTERNAL_REQ_TYPE::Show_Banner_Bottom_Ads:
            return "Show_Banner_Bottom_Ads";
        case eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads:
            return "Show_FullScreen_Ads";
        case eEXTERNAL_REQ_TYPE::Hide_Banner_Ads:
            return "Hide_Banner_Ads";
        case eEXTERNAL_REQ_TYPE::Show_Video_Ads:
            return "Show_Video_Ads";
        case eEXTERNAL_REQ_TYPE::RateApplication:
            return "RateApplication";
        case eEXTERNAL_REQ_TYPE::ShowPopup:
            return "ShowPopup";
        case eEXTERNAL_REQ_TYPE::ApplicationQuit:
            return "ApplicationQuit";
        case eEXTERNAL_REQ_TYPE::FirebaseAnalyticsScreen:
            return "FirebaseAnalyticsScreen";
        case eEXTERNAL_REQ_TYPE::FirebaseAnalyticsEvent:
            return "FirebaseAnalyticsEvent";
    }
    return std::to_string(static_cast<int>(kind));
}

ExternalInterfaceHandler* ExternalInterfaceHandler::Instance() {
    if (mInstance && mInstance->alive()) return mInstance;
    GameObject* go = GameObject::Create(kObjectName);
    KeepAcrossSceneLoads(go);
    // Both variants answer to the same type name, so dumps and scripts need not know which
    // one this build made.
    std::unique_ptr<ExternalInterfaceHandler> bridge;
    if (Device::host()) bridge = std::make_unique<HostInterfaceHandler>();
    else bridge = std::make_unique<ExternalInterfaceHandler>();
    auto* made = static_cast<ExternalInterfaceHandler*>(go->AddComponent(std::move(bridge), kObjectName));
    mInstance = made;  // Awake has done so already unless the object waits to be woken
    return mInstance;
}

void ExternalInterfaceHandler::Awake() {
    if (mInstance && mInstance != this && mInstance->alive()) {
        Log::Warning("A second ExternalInterfaceHandler is not used: " + gameObject()->path());
        return;
    }
    mInstance = this;
    if (!transform()->parent()) KeepAcrossSceneLoads(gameObject());
}

void ExternalInterfaceHandler::OnDestroy() {
    if (mInstance != this) return;
    mInstance = nullptr;
    // The bridge lives for the whole run, so its end is the run's end (in tests, a fresh
    // engine): the next run initialises its host again.
    mIsInitialized = false;
}

bool ExternalInterfaceHandler::AnyFingerDown() {
    for (const Finger& f : Input::fingers())
        if (f.down()) return true;
    return Input::pointer().held;
}

bool ExternalInterfaceHandler::SendRequest(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData,
                                           ReceivedCallBack callback) {
    if (eRequestType == eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads && AnyFingerDown()) {
        // One advert after the touch is enough, however many were asked for during it; a
        // later callback replaces an earlier one, as at the host.
        heldFullScreen_ = true;
        heldData_ = strData;
        if (callback) heldCallback_ = std::move(callback);
        return false;
    }
    return Dispatch(eRequestType, strData, std::move(callback));
}

void ExternalInterfaceHandler::Update() {
    if (heldFullScreen_ && !AnyFingerDown()) SendHeld();
}

void ExternalInterfaceHandler::SendHeld() {
    heldFullScreen_ = false;
    ReceivedCallBack callback = std::move(heldCallback_);
    heldCallback_ = nullptr;
    std::string data = std::move(heldData_);
    heldData_.clear();
    Dispatch(eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads, data, std::move(callback));
}

void ExternalInterfaceHandler::StoreCallback(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData,
                                             ReceivedCallBack callback) {
    if (!callback) return;
    OnCallBack = std::move(callback);
    mePrevRequestedType = eRequestType;
    mPrevRequestedData = strData;
}

bool ExternalInterfaceHandler::Dispatch(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData,
                                        ReceivedCallBack callback) {
    Log::Info(".....Editor Mode...." + RequestKindName(eRequestType) + " " + strData);
    StoreCallback(eRequestType, strData, std::move(callback));
    // Kinds outside the table (above 12, or a negative number from a broken caller) are
    // ignored; the numbers 1 and 2 name no kind and are answered like "every other kind".
    if (static_cast<int>(eRequestType) > kLastKind || static_cast<int>(eRequestType) < 0) return true;
    LogRequest(eRequestType);
    switch (eRequestType) {
        case eEXTERNAL_REQ_TYPE::Initialize:
            if (!mIsInitialized) {
                Initialise();
                Log::Info("External Initialized");
            }
            break;
        case eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads:
            Receiver("FullScreenAds_true");
            break;
        case eEXTERNAL_REQ_TYPE::Show_Video_Ads:
            Receiver("VideoAds_true");
            break;
        case eEXTERNAL_REQ_TYPE::RateApplication:
            break;
        default:
            if (OnCallBack) Receiver("true");
            break;
    }
    return true;
}

void ExternalInterfaceHandler::LogRequest(eEXTERNAL_REQ_TYPE eRequestType) {
    if (requests_.size() >= kMaxLoggedRequests) requests_.erase(requests_.begin());
    requests_.push_back(RequestKindName(eRequestType));
}

void ExternalInterfaceHandler::Initialise() {
    Screen::SetNeverSleep(true);
    mIsInitialized = true;
    mstrScreenshotPath = Application::persistentDataPath() + "/ScreenShot.png";
}

void ExternalInterfaceHandler::Receiver(const std::string& status) {
    if (!OnCallBack) return;
    // The first part names the kind of answer; the result is the second part. An answer
    // with a known first part but no second has no result: it is handed on as "", which no
    // caller takes for success.
    std::string result = status;
    const size_t cut = status.find('_');
    const std::string first = status.substr(0, cut);
    if (first == "Reward" || first == "VideoAds" || first == "FullScreenAds") {
        if (cut == std::string::npos) {
            result.clear();
        } else {
            const size_t end = status.find('_', cut + 1);
            result = status.substr(cut + 1, end == std::string::npos ? std::string::npos : end - cut - 1);
        }
    }
    // Cleared before the call, so the callback may send a new request of its own.
    ReceivedCallBack callback = std::move(OnCallBack);
    OnCallBack = nullptr;
    callback(mePrevRequestedType, mPrevRequestedData, result);
}

void ExternalInterfaceHandler::CaptureScreenShot() {
    // Game code gets no read-back of the drawn frame from the engine, and the picture was
    // never kept anyway: at the frame's end a screen-sized texture is made and let go.
    StartRoutine(this, Steps({[] { return Wait::EndOfFrame(); },
                              [] {
                                  Texture2D shot(std::max(1, Screen::width()), std::max(1, Screen::height()),
                                                 Color::black());
                                  shot.Apply();
                                  return Wait::Done();
                              }}));
}

bool ExternalInterfaceHandler::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "Receiver") Receiver(arg.s);
    else if (name == "SetMainActivityClassName") SetMainActivityClassName(arg.s);
    else if (name == "ScreenShotPath") ScreenShotPath(arg.s);
    else if (name == "SetExternalPreferences") SetExternalPreferences(arg.s);
    else if (name == "CaptureScreenShot") CaptureScreenShot();
    else if (name == "SendRequest") SendRequest(static_cast<eEXTERNAL_REQ_TYPE>(arg.AsInt()), "", nullptr);
    else return false;
    return true;
}

bool ExternalInterfaceHandler::DumpState(DumpWriter& out) const {
    out.json()["requests"] = requests_;
    out.Set("pending", heldFullScreen_);
    out.Set("awaitingAnswer", OnCallBack ? RequestKindName(mePrevRequestedType) : std::string());
    out.Set("initialized", mIsInitialized);
    return true;
}

void ExternalInterfaceHandler::DumpFields(DumpWriter& out) const {
    out.Set("variant", dynamic_cast<const HostInterfaceHandler*>(this) ? "host" : "stand-alone");
    out.Set("mPrevRequestedType", RequestKindName(mePrevRequestedType));
    out.Set("mPrevRequestedData", mPrevRequestedData);
    out.Set("mstrScreenshotPath", mstrScreenshotPath);
}

// --- host variant ---------------------------------------------------------------------------

bool HostInterfaceHandler::Dispatch(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData,
                                    ReceivedCallBack callback) {
    StoreCallback(eRequestType, strData, std::move(callback));
    if (!KnownKind(eRequestType)) return false;
    HostServices* host = Device::host();
    if (!host) {
        // The device's host went away after the bridge was made; say so rather than wait
        // for an answer that cannot come.
        Log::Warning("No host to send " + RequestKindName(eRequestType) + " to");
        return false;
    }
    HostCall call;
    switch (eRequestType) {
        case eEXTERNAL_REQ_TYPE::Initialize:
            if (mIsInitialized) return false;
            Initialise();
            call.method = "initialize";
            break;
        case eEXTERNAL_REQ_TYPE::Show_Banner_Top_Ads:
        case eEXTERNAL_REQ_TYPE::Show_Banner_Bottom_Ads:
            call.method = "showBanner";
            call.arg = HostCall::Arg::Flag;
            call.flag = eRequestType == eEXTERNAL_REQ_TYPE::Show_Banner_Top_Ads;
            break;
        case eEXTERNAL_REQ_TYPE::Hide_Banner_Ads:
            call.method = "hideBanner";
            break;
        case eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads:
            call.method = "showIntrestitial";
            break;
        case eEXTERNAL_REQ_TYPE::Show_Video_Ads:
            call.method = "showVideoAds";
            break;
        case eEXTERNAL_REQ_TYPE::RateApplication:
            call.method = "rateApp";
            break;
        case eEXTERNAL_REQ_TYPE::ShowPopup:
        case eEXTERNAL_REQ_TYPE::ApplicationQuit:
            call.method = "showExitPopUp";
            break;
        case eEXTERNAL_REQ_TYPE::FirebaseAnalyticsScreen:
        case eEXTERNAL_REQ_TYPE::FirebaseAnalyticsEvent:
            call.method =
                eRequestType == eEXTERNAL_REQ_TYPE::FirebaseAnalyticsScreen ? "analyticsScreen" : "analyticsEvent";
            call.arg = HostCall::Arg::Text;
            call.text = strData;
            break;
        default:
            return false;  // 1 and 2 name no host call
    }
    LogRequest(eRequestType);
    host->Call(call);
    return false;
}

}  // namespace gloop
