// The page around the game: its replaceable host object (window.gloopHost) for adverts,
// rating, the exit pop-up and analytics, and the browser's vibration.
#pragma once

#include <memory>

#include "platform/engine/device.h"

namespace gloop::web {

/// Calls window.gloopHost.<method>(...) on the page, looked up at every call so a site may
/// swap the object at any time. The host answers through window.gloop.receive(status).
std::unique_ptr<HostServices> MakePageHost();
/// navigator.vibrate, where the browser has it.
std::unique_ptr<Vibrator> MakePageVibrator();

}  // namespace gloop::web
