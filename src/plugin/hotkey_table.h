// The table of hotkeys the plugin hands the client, and how its memory comes
// back: the client releases every entry and the array through the plugin's
// ts3plugin_freeMemory, so both sides of it live here, on the C allocator.
#pragma once

#include "host/host_functions.h"

// A null-terminated array of the offered hotkeys (input/hotkeys.h), the
// array and each entry an allocation of its own. Null when memory runs out;
// what was taken by then is given back.
PluginHotkey** makeHotkeyTable() noexcept;
// Gives back an array or an entry of that table; nothing for null.
void freePluginMemory(void* data) noexcept;
