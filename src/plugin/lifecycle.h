// Start-up and shutdown, as procedures on a plugin record; the exports call
// them on the one instance the client drives.
#pragma once

#include "host/host_functions.h"

struct Plugin;

void setHostFunctions(Plugin& p, const TS3Functions& funcs);
// 0 when the plugin runs; 1 when no colour display is connected, when the
// display library threw, when a shutdown came from inside one of start-up's
// client calls, or when called from inside a client call of a plugin thread
// that is still ending.
int initPlugin(Plugin& p);
// Also from inside a client call the plugin thread or start-up made: see
// stopPluginThread.
void shutdownPlugin(Plugin& p);
