#include "messages/message_log.h"

#include <utility>

const char* textMessageSuffix(anyID targetMode) {
    switch (targetMode) {
        case host::TARGET_MODE_CLIENT:
            return " - Private";
        case host::TARGET_MODE_CHANNEL:
            return " - Channel";
        case host::TARGET_MODE_SERVER:
            return " - Server";
        case host::TARGET_MODE_MAX:
            return " - Max";
        default:
            return "";
    }
}

const LogEntry& addLogEntry(MessageLog& log, std::string sender, const KeptText& text,
                            std::string_view suffix) {
    auto& entries = log.entries;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        entries[i] = std::move(entries[i + 1]);
    LogEntry& newest = entries.back();
    newest.sender = std::move(sender);
    newest.text = keepFirstLines(text);
    newest.suffix = suffix;
    return newest;
}

const LogEntry& logEntry(const MessageLog& log, int index) {
    static const LogEntry empty;
    if (index < 0 || index >= LOG_ENTRIES)
        return empty;
    return log.entries[static_cast<std::size_t>(index)];
}
