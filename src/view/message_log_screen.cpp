#include "view/message_log_screen.h"

#include "messages/text.h"
#include "view/overlay.h"

void renderMessageLog(const Snapshot& s, ScreenDraw& draw) {
    draw.title = "Message Log";
    draw.frame.lines[0] = {"UP: Older \t DOWN: Newer", colour::hintBlue};
    draw.frame.lines[1] = {"Message: " + numberText(s.ui.logEntry + 1) + " / " + numberText(LOG_ENTRIES),
                           colour::headerTeal};
    static const LogEntry empty;
    const LogEntry& entry = s.logEntry ? *s.logEntry : empty;
    renderMessage(entry.sender, entry.text, entry.suffix, true, draw.frame);
    draw.claimedLines = lcd::LINE_COUNT;

    // The entry's header and its first two lines below where it stands.
    draw.monoTitle = "Log " + numberText(s.ui.logEntry + 1) + "/" + numberText(LOG_ENTRIES);
    renderMonoMessage(entry.sender, entry.text, entry.suffix, draw.monoRows);
}
