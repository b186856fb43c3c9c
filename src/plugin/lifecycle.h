// Start-up and shutdown, as procedures on a plugin record; the exports call
// them on the one instance the client drives.
#pragma once

#include "host/host_functions.h"

struct Plugin;

// While the plugin runs, the table it was started with stays.
void setHostFunctions(Plugin& p, const TS3Functions& funcs);
// 0 when the plugin runs, whichever displays are connected (none, too: it
// says so in the client's log and chat tab); 1 when the display library is
// missing, cannot be loaded or threw (said there too), when a shutdown came
// from inside one of start-up's client or display calls, or when called from
// inside a client call of a plugin thread that is still ending. Called again
// while the plugin runs (or while it starts), it returns 0 at once and starts
// nothing: the first start stands.
int initPlugin(Plugin& p);
// Also from inside a client or display call the plugin thread or start-up
// made: see stopPluginThread.
void shutdownPlugin(Plugin& p);
// On the plugin thread, off the model's lock: the settings into their file
// when the model's differ from what it holds. A failed write tells the user
// once (the client's log and the chat tab); the next change tries again.
void writeSettingsIfChanged(Plugin& p);
// Once a session's last write is made: what was known of the file goes, the
// next start reads it again, and a module unloaded keeps none of it.
void forgetSettingsFile(Plugin& p);
