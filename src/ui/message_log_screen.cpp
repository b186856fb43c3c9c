#include "messages/message_log.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"
#include "ui/screens.h"
#include "ui/text.h"

// The title is not stored: when the last talker stops, the title bar goes
// back to the screen shown before the log.
void drawMessageLog(PluginState& p) {
    drawTitle(p, "Message Log", colour::titleRed);
    drawLine(p, 0, "UP: Older \t DOWN: Newer", colour::hintBlue);
    lcdUpdate(p.lcd);
    drawLine(p, 1, "Message: " + numberText(p.ui.selector + 1) + " / " + numberText(LOG_ENTRIES),
             colour::headerTeal);
    lcdUpdate(p.lcd);
    // The page owns the lines from LOG_FIRST_LINE down. A message still shown below the screen the
    // log was opened from would otherwise keep its lines, and the rows above
    // it, under the entry.
    p.ui.overlayLines = 0;
    const LogEntry& entry = logEntry(p.log, p.ui.selector);
    showMessage(p, entry.sender, entry.text, entry.suffix);
}
