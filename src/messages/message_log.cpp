#include "messages/message_log.h"

#include <utility>

#include "plugin/plugin.h"
#include "ui/overlay.h"

const char* textMessageSuffix(anyID targetMode) {
    switch (targetMode) {
        case 1:
            return " - Private";
        case 2:
            return " - Channel";
        case 3:
            return " - Server";
        case 4:
            return " - Max";
        default:
            return "";
    }
}

void recordMessage(Plugin& p, std::string sender, std::string text, std::string_view suffix) {
    auto& entries = p.log.entries;
    // Moving rather than copying keeps a flood of long messages from costing
    // more than the one new message.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        entries[i] = std::move(entries[i + 1]);
    LogEntry& newest = entries.back();
    newest.sender = std::move(sender);
    newest.text = std::move(text);
    newest.suffix = suffix;
    showMessage(p, newest.sender, newest.text, newest.suffix);
}

const LogEntry& logEntry(const MessageLog& log, int index) {
    static const LogEntry empty;
    if (index < 0 || index >= LOG_ENTRIES)
        return empty;
    return log.entries[static_cast<std::size_t>(index)];
}
