/*
 * Holds one shared record of the installed host, the vibrator and a queue of messages, and carries
 * those messages into the frame loop. PostMessage only stores names and text;
 * DeliverPostedMessages later finds each target and calls it.
 */
#include "platform/engine/device.h"

#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/pictures.h"

namespace gloop {
namespace {

struct Posted {
    std::string object, message, text;
};

struct DeviceState {
    std::unique_ptr<HostServices> host;
    std::unique_ptr<Vibrator> vibrator;
    std::vector<Posted> posted;
};

DeviceState& S() {
    static DeviceState s;
    return s;
}

}  // namespace

namespace Device {

// The record owns the host, so replacing or removing it destroys the old one and leaves pointers
// from earlier host() calls dangling.
void SetHost(std::unique_ptr<HostServices> host) { S().host = std::move(host); }
HostServices* host() { return S().host.get(); }
void SetVibrator(std::unique_ptr<Vibrator> vibrator) { S().vibrator = std::move(vibrator); }
Vibrator* vibrator() { return S().vibrator.get(); }

void PostMessage(const std::string& objectName, const std::string& message, const std::string& text) {
    S().posted.push_back({objectName, message, text});
}

void DeliverPostedMessages() {
    auto& posted = S().posted;
    if (posted.empty()) return;
    // Swapped out first: a receiver may post again, and that waits for the next frame.
    std::vector<Posted> batch;
    batch.swap(posted);
    for (const Posted& p : batch) {
        // Looked up per message, so a receiver earlier in the batch can still affect which object
        // is found.
        GameObject* go = GameObject::Find(p.object);
        if (!go) {
            Log::Warning("Message " + p.message + " for a missing object dropped: " + p.object);
            continue;
        }
        go->SendMessage(p.message, MessageArg(p.text));
    }
}

void Reset() {
    auto& s = S();
    s.host.reset();
    s.vibrator.reset();
    // Called from a receiver, this drops only newly posted messages; the batch being delivered
    // carries on.
    s.posted.clear();
    Pictures::Reset();
}

}  // namespace Device
}  // namespace gloop
