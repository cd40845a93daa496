// The page's background download of the game's files and the player's own files (a backup
// downloaded, a file picked), for the engine's Resources and Device.
#pragma once

#include <memory>

#include "platform/engine/device.h"
#include "platform/engine/resources.h"

namespace gloop::web {

/// What the page's downloader (window.gloopAssets) says has arrived; null when the page packs
/// every file with the program and fetches nothing.
std::unique_ptr<Resources::AssetArrivals> MakePageArrivals();
/// Downloads a file to the player's device and opens the page's file picker.
std::unique_ptr<PlayerFiles> MakePagePlayerFiles();

}  // namespace gloop::web
