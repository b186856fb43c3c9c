#include "ui/overlay.h"

#include <algorithm>
#include <string>

#include "ui/plugin_state.h"
#include "ui/text.h"

namespace {

// Lines 0 up to this bound (exclusive) are free for the screen.
int freeLineLimit(std::int32_t overlayLines) {
    return overlayLines <= 0 ? lcd::LINE_COUNT : LAST_LINE - overlayLines;
}

void blankLines(PluginState& p, int from, int to) {
    for (int line = std::max(from, 0); line < std::min(to, lcd::LINE_COUNT); ++line)
        drawLine(p, line, u"", colour::white);
    lcdUpdate(p.lcd);
}

}  // namespace

bool drawLine(PluginState& p, int line, const char16_t* text, const Colour& colour) {
    if (line < 0 || line >= lcd::LINE_COUNT)
        return false;
    lcdSetText(p.lcd, line, text, colour.red, colour.green, colour.blue);
    return true;
}

bool drawLine(PluginState& p, int line, std::string_view text, const Colour& colour) {
    if (line < 0 || line >= lcd::LINE_COUNT)
        return false;
    return drawLine(p, line, widenText(text).c_str(), colour);
}

void claimLines(PluginState& p, int lineCount) {
    if (p.ui.overlayLines > 0 && lineCount > freeLineLimit(p.ui.overlayLines))
        p.ui.overlayLines = 0;
}

void drawTitle(PluginState& p, std::string_view text, const Colour& colour) {
    lcdSetTitle(p.lcd, widenText(text).c_str(), colour.red, colour.green, colour.blue);
}

void clearFreeLines(PluginState& p) {
    blankLines(p, 0, freeLineLimit(p.ui.overlayLines));
}

// The lines the display can show are lines 0 to 7, and the log page's text
// lines 3 to 7: those are what a queued message and a log entry keep.
static_assert(KEPT_LAST_LINES >= static_cast<std::size_t>(lcd::LINE_COUNT),
              "the overlay shows the last lines");
static_assert(KEPT_FIRST_LINES >= static_cast<std::size_t>(LAST_LINE - LOG_FIRST_LINE),
              "the log page shows the first lines");

void showMessage(PluginState& p, std::string_view sender, const KeptText& text, std::string_view suffix) {
    const bool onLog = p.ui.screen == screen::MessageLog;
    long long top = OVERLAY_HEADER_LINE;
    if (onLog) {
        top = LOG_FIRST_LINE;
        blankLines(p, LOG_FIRST_LINE, freeLineLimit(p.ui.overlayLines));
    }

    // Only the lines that land on lines 0 to 7 are visited, so a text of any
    // length costs no more than the lines it shows.
    const std::size_t k = text.lines;
    p.ui.overlayLines = static_cast<std::int32_t>(std::min<std::size_t>(k, INT32_MAX));
    if (!onLog)
        top = LAST_LINE - static_cast<long long>(k);
    const long long first = std::max<long long>(0, -1 - top);
    const long long last = std::min<long long>(static_cast<long long>(k), LAST_LINE - top);
    for (long long i = first; i < last; ++i) {
        const std::string_view line = keptLine(text, static_cast<std::size_t>(i)).value_or("");
        if (drawLine(p, static_cast<int>(top + 1 + i), line, colour::white))
            lcdUpdate(p.lcd);
    }

    if (top >= 0 && top < lcd::LINE_COUNT) {
        std::string header(sender);
        header += suffix;
        drawLine(p, static_cast<int>(top), header, colour::white);
        lcdUpdate(p.lcd);
    }

    if (onLog)
        p.ui.overlayLines = 0;
}

void showMessage(PluginState& p, std::string_view sender, std::string_view text, std::string_view suffix) {
    showMessage(p, sender, keepText(text), suffix);
}
