#include "ui/messages.h"

#include <utility>

#include "messages/message_log.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"

// The log keeps only the first lines; the overlay may need the last ones.
void recordMessage(PluginState& p, std::string sender, const KeptText& text, std::string_view suffix) {
    const LogEntry& newest = addLogEntry(p.log, std::move(sender), text, suffix);
    showMessage(p, newest.sender, text, newest.suffix);
}
