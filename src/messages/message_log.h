// The last ten text messages and pokes, as plain data: storing a message
// here draws nothing (the interface shows it, ui/messages.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/host_functions.h"
#include "messages/message_lines.h"

// The log page shows an entry's header and first lines; that is all it keeps
// of the text (keptLine reads them).
struct LogEntry {
    std::string sender;
    KeptText text;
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

// Drops the oldest entry and stores the message, with the first lines of its
// text, as the newest, which it returns.
const LogEntry& addLogEntry(MessageLog& log, std::string sender, const KeptText& text,
                            std::string_view suffix);

// An index outside 0 to LOG_ENTRIES - 1 reads as an empty entry.
const LogEntry& logEntry(const MessageLog& log, int index);
