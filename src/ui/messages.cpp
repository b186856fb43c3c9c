#include "ui/messages.h"

#include <utility>

#include "messages/message_log.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"

void recordMessage(PluginState& p, std::string sender, std::string text, std::string_view suffix) {
    const LogEntry& newest = addLogEntry(p.log, std::move(sender), std::move(text), suffix);
    showMessage(p, newest.sender, newest.text, newest.suffix);
}
