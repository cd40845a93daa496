// What only the device around the game can do: the host that shows adverts, opens the
// rating page and logs analytics (an app on a phone, a script object on a web page), and a
// vibration motor. A backend installs what its device has; headless and desktop builds
// install nothing, and game code then runs without them.
#pragma once

#include <memory>
#include <string>

namespace gloop {

/// One call of a host method, as the host names it ("showVideoAds", "showBanner", ...).
struct HostCall {
    enum class Arg { None, Flag, Text };
    std::string method;
    Arg arg = Arg::None;
    bool flag = false;  ///< when arg is Flag
    std::string text;   ///< when arg is Text
};

class HostServices {
public:
    virtual ~HostServices() = default;
    /// Hands the call to the host and returns at once; answers come back later through
    /// Device::PostMessage.
    virtual void Call(const HostCall& call) = 0;
};

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual bool available() const = 0;
    /// One pulse of `milliseconds`; a pulse still running is cut short by the new one.
    virtual void Pulse(int milliseconds) = 0;
};

namespace Device {
/// nullptr removes it. Engine::Init removes both, so one test cannot leak into the next.
void SetHost(std::unique_ptr<HostServices> host);
HostServices* host();
void SetVibrator(std::unique_ptr<Vibrator> vibrator);
Vibrator* vibrator();

/// A message from outside the frame loop (a host's answer) for the object with this name;
/// the engine delivers it with a text argument at the start of the next frame, after the
/// input snapshot. Messages for an object that does not exist then are dropped with a
/// warning.
void PostMessage(const std::string& objectName, const std::string& message, const std::string& text);
/// Engine side: delivers what was posted, oldest first. Messages posted while delivering
/// wait for the next frame.
void DeliverPostedMessages();
/// Engine side: forgets host, vibrator and undelivered messages.
void Reset();
}  // namespace Device

}  // namespace gloop
