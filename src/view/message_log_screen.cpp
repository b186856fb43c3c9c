#include "view/message_log_screen.h"

#include "messages/text.h"
#include "view/overlay.h"

void renderMessageLog(const Snapshot& s, ScreenDraw& draw) {
    draw.title = "Message Log";
    draw.frame.lines[0] = {"UP: Older \t DOWN: Newer", colour::hintBlue};
    draw.claimedLines = lcd::LINE_COUNT;
    static const LogEntry empty;
    const LogEntry& entry = s.logEntry ? *s.logEntry : empty;
    // Counted from the oldest entry kept, which stands LOG_ENTRIES - logged
    // places from the start.
    const std::int32_t position = s.ui.logEntry - (LOG_ENTRIES - s.logged) + 1;
    if (s.logged == 0) {
        draw.frame.lines[1] = {"No messages yet", colour::headerTeal};
        draw.monoTitle = "Log: empty";
    } else {
        draw.frame.lines[1] = {"Message: " + numberText(position) + " / " + numberText(s.logged),
                               colour::headerTeal};
        draw.monoTitle = "Log " + numberText(position) + "/" + numberText(s.logged);
    }
    renderMessage(entry.sender, entry.text, entry.suffix, true, draw.frame);

    // The entry's header and its first two lines below where it stands.
    renderMonoMessage(entry.sender, entry.text, entry.suffix, draw.monoRows);
}
