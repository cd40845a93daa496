// The native window build: the same contract as the headless runner, drawn in a real window.
#pragma once

#include "app/runner.h"

namespace gloop {

/// Opens a portrait window on `options.scene` and runs until the window closes, the game
/// quits or (with --script) the script ends; then writes --dump and --screenshot. Returns
/// the process exit code (1 when there is no display).
int RunWindow(const RunOptions& options);

}  // namespace gloop
