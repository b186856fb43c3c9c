// Start-up, shutdown and the connection-status change, as procedures on a
// plugin record; the exports call them on the one instance the client drives.
#pragma once

#include "host/host_functions.h"

struct Plugin;

void setHostFunctions(Plugin& p, const TS3Functions& funcs);
// 0 when the plugin runs, 1 when no colour display is connected (or when
// called from inside a client call of a plugin thread that is still ending).
int initPlugin(Plugin& p);
// Also from inside a client call the plugin thread made: see stopPluginThread.
void shutdownPlugin(Plugin& p);

// Called on the plugin thread, under the plugin's lock.
void connectStatusChanged(Plugin& p, uint64 handler, int newStatus);

// The user switched server tabs: the display follows the new one. Called on
// the plugin thread, under the plugin's lock.
void currentConnectionChanged(Plugin& p, uint64 handler);
