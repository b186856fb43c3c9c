// The last ten text messages and pokes, and their intake.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "plugin/host_functions.h"

struct Plugin;

struct LogEntry {
    std::string sender;
    std::string text;
    std::string suffix;
};

constexpr int LOG_ENTRIES = 10;

// Index 0 is the oldest entry, LOG_ENTRIES - 1 the newest. The log owns its
// texts: the client's pointers are valid only during its call.
struct MessageLog {
    std::array<LogEntry, LOG_ENTRIES> entries;
};

constexpr const char POKE_SUFFIX[] = " - POKED";

// The kind tag of a text message sent with this target mode.
const char* textMessageSuffix(anyID targetMode);

// Drops the oldest entry, stores the message as the newest and shows it.
void recordMessage(Plugin& p, std::string sender, std::string text, std::string_view suffix);

// An index outside 0 to LOG_ENTRIES - 1 reads as an empty entry.
const LogEntry& logEntry(const MessageLog& log, int index);
