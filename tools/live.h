// The live emulator: the display drawn in place on the terminal and redrawn
// as the plugin changes it, its buttons on keys, and keys that make the demo
// servers act. Quitting goes through the plugin's shutdown.
#pragma once

#include "demo.h"

namespace live {

// What --help prints for the keys.
extern const char* const KEYS_USAGE;

// Runs until q; the plugin has been shut down when it returns. The answer is
// the process's exit code.
int run(demo::Demo& demo);

}  // namespace live
