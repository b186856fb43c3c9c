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

bool drawScreenLine(PluginState& p, int line, std::string_view text, const Colour& colour) {
    if (!drawLine(p, line, text, colour))
        return false;
    if (p.ui.overlayLines > 0 && line >= freeLineLimit(p.ui.overlayLines))
        p.ui.overlayLines = 0;
    return true;
}

void drawTitle(PluginState& p, std::string_view text, const Colour& colour) {
    lcdSetTitle(p.lcd, widenText(text).c_str(), colour.red, colour.green, colour.blue);
}

void clearFreeLines(PluginState& p) {
    blankLines(p, 0, freeLineLimit(p.ui.overlayLines));
}

void showMessage(PluginState& p, std::string_view sender, std::string_view text, std::string_view suffix) {
    const bool onLog = p.ui.screen == screen::MessageLog;
    int top = OVERLAY_HEADER_LINE;
    if (onLog) {
        top = LOG_FIRST_LINE;
        blankLines(p, LOG_FIRST_LINE, freeLineLimit(p.ui.overlayLines));
    }

    const std::size_t n = text.size();
    if (n <= MESSAGE_LINE_BYTES) {
        p.ui.overlayLines = 1;
        if (drawLine(p, top + 1, text, colour::white))
            lcdUpdate(p.lcd);
    } else {
        // Only the pieces that land on lines 0 to 7 are visited, so a text of any
        // length costs no more than the lines it shows.
        const std::size_t pieces = (n + MESSAGE_LINE_BYTES - 1) / MESSAGE_LINE_BYTES;
        const long long k = static_cast<long long>(std::min<std::size_t>(pieces, INT32_MAX));
        p.ui.overlayLines = static_cast<std::int32_t>(k);
        if (!onLog)
            top = static_cast<int>(LAST_LINE - k);
        const long long first = std::max<long long>(0, -1LL - top);
        const long long last = std::min<long long>(k, LAST_LINE - static_cast<long long>(top));
        for (long long i = first; i < last; ++i) {
            const std::size_t offset = static_cast<std::size_t>(i) * MESSAGE_LINE_BYTES;
            if (drawLine(p, static_cast<int>(top + 1 + i), text.substr(offset, MESSAGE_LINE_BYTES),
                         colour::white))
                lcdUpdate(p.lcd);
        }
    }

    if (top >= 0 && top < lcd::LINE_COUNT) {
        std::string header(sender);
        header += suffix;
        drawLine(p, top, header, colour::white);
        lcdUpdate(p.lcd);
    }

    if (onLog)
        p.ui.overlayLines = 0;
}
