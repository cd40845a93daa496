// The bridge to the host around the game (adverts, rating page, exit pop-up, analytics):
// typed requests out, text answers back to the requester's callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace gloop {

enum class eEXTERNAL_REQ_TYPE : int32_t {
    Initialize = 0,
    Show_Banner_Top_Ads = 3,
    Show_Banner_Bottom_Ads = 4,
    Show_FullScreen_Ads = 5,
    Hide_Banner_Ads = 6,
    Show_Video_Ads = 7,
    RateApplication = 8,
    ShowPopup = 9,
    ApplicationQuit = 10,
    FirebaseAnalyticsScreen = 11,
    FirebaseAnalyticsEvent = 12,
};

/// The kind's name ("Show_Video_Ads"); a number outside the enumeration in decimal.
std::string RequestKindName(eEXTERNAL_REQ_TYPE kind);

/// (kind of the request, its data, the result). A result of "true" means success.
using ReceivedCallBack = std::function<void(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strRequestedData,
                                            const std::string& result)>;

/// The stand-alone bridge: answers every request itself, at once, so the game runs without
/// a host. HostInterfaceHandler is the variant that talks to a real host.
///
/// The calm rule comes before either variant: a full-screen advert asked for while a finger
/// is down is held back and sent in the first frame in which no finger is down, so no
/// advert ever appears mid-touch. Several held requests are sent as one.
class ExternalInterfaceHandler : public Behaviour {
public:
    /// The name the host addresses its answers to.
    static constexpr const char* kObjectName = "ExternalInterfaceHandler";

    static ExternalInterfaceHandler* mInstance;
    static std::string mstrMainActivityClassName;
    /// The host was initialised; once per run (the bridge object lives as long as the run).
    static bool mIsInitialized;

    ReceivedCallBack OnCallBack;  ///< of the last request that passed one, until answered
    std::string mPrevRequestedData;
    eEXTERNAL_REQ_TYPE mePrevRequestedType = eEXTERNAL_REQ_TYPE::Initialize;
    std::string mstrScreenshotPath;

    /// The bridge, created on first use on an object that survives scene changes: the host
    /// variant when the device has a host installed, the stand-alone one otherwise.
    static ExternalInterfaceHandler* Instance();

    /// Sends a request (held back first by the calm rule). `strData` is "" when the kind
    /// takes none; `callback` may be empty. The result carries no meaning for callers.
    bool SendRequest(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData, ReceivedCallBack callback);
    /// The host's answer: "VideoAds_true", "Reward_true", "FullScreenAds_false", or any text.
    void Receiver(const std::string& status);
    void SetMainActivityClassName(const std::string& pStr) { mstrMainActivityClassName = pStr; }
    void ScreenShotPath(const std::string&) {}
    void SetExternalPreferences(const std::string&) {}
    /// Reads the screen at the end of this frame and throws the picture away (nothing is saved).
    virtual void CaptureScreenShot();

    /// Kind names sent on to the variant, oldest first (the last kMaxLoggedRequests).
    const std::vector<std::string>& requests() const { return requests_; }
    /// True while a full-screen advert waits for every finger to lift.
    bool holdingFullScreenAds() const { return heldFullScreen_; }
    static constexpr size_t kMaxLoggedRequests = 256;

    /// A bridge placed in a scene becomes the instance when there is none yet.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    /// Early, so a held advert goes out before the frame's other steps read any touch.
    int ExecutionOrder() const override { return -5000; }
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    bool DumpState(DumpWriter& out) const override;
    void DumpFields(DumpWriter& out) const override;

protected:
    /// The variant's own sending, after the calm rule.
    virtual bool Dispatch(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData, ReceivedCallBack callback);
    /// Keeps the screen awake, marks the host initialised, sets the screenshot path.
    void Initialise();
    /// Step 1 of every variant: a given callback replaces the stored one.
    void StoreCallback(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData, ReceivedCallBack callback);
    /// Adds the kind to requests().
    void LogRequest(eEXTERNAL_REQ_TYPE eRequestType);

private:
    static bool AnyFingerDown();
    void SendHeld();

    std::vector<std::string> requests_;
    bool heldFullScreen_ = false;
    std::string heldData_;
    ReceivedCallBack heldCallback_;
};

/// The variant that hands every request to the device's host (on the web: the page's host
/// object) and waits for its answer.
class HostInterfaceHandler : public ExternalInterfaceHandler {
public:
    void CaptureScreenShot() override {}

protected:
    bool Dispatch(eEXTERNAL_REQ_TYPE eRequestType, const std::string& strData, ReceivedCallBack callback) override;
};

}  // namespace gloop
