// The last ten text messages and pokes, as plain data: the model keeps them
// (ui/model.h) and the Message Log page shows them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/host_functions.h"
#include "messages/message_lines.h"

// The log page shows an entry's header and first lines; that is all it keeps
// of the text (keepFirstLines).
struct LogEntry {
    std::string sender;
    KeptText text;
    std::string suffix;
};

// Index 0 is the oldest entry, LOG_ENTRIES - 1 the newest. The log owns its
// texts: the client's pointers are valid only during its call.
constexpr int LOG_ENTRIES = 10;

constexpr const char POKE_SUFFIX[] = " - POKED";
// The reason the user was kicked or banned, from whoever did it.
constexpr const char KICK_SUFFIX[] = " - KICKED";
constexpr const char BAN_SUFFIX[] = " - BANNED";

// The kind tag of a text message sent with this target mode.
const char* textMessageSuffix(anyID targetMode);
