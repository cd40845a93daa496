// The game's screenshots on a web page: offered as a PNG download, or through the system
// share sheet where the browser can share files.
#pragma once

#include <memory>

#include "platform/engine/pictures.h"

namespace gloop::web {

/// Hands each picture to the page (window.gloopPictures counts them and keeps the last name).
std::unique_ptr<PictureSaver> MakePagePictureSaver();

}  // namespace gloop::web
