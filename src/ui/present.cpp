#include "lcd/lcd_binding.h"
#include "ui/frame.h"
#include "ui/text.h"

namespace {

void writeTitle(const LcdBinding& lcd, const FrameLine& title) {
    lcdSetTitle(lcd, widenText(title.text).c_str(), title.colour.red, title.colour.green, title.colour.blue);
}

void writeLine(const LcdBinding& lcd, int line, const FrameLine& text) {
    lcdSetText(lcd, line, widenText(text.text).c_str(), text.colour.red, text.colour.green, text.colour.blue);
}

}  // namespace

// A frame cut short (memory running out, a library that throws) may have
// written lines it never made visible, which the next frame's comparison with
// `shown` cannot know of: until this one is pushed, the next goes out whole.
bool presentFrame(const LcdBinding& lcd, Presenter& presenter, const Frame& frame) {
    const bool whole = !presenter.valid;
    bool wrote = false;
    if (whole || frame.title != presenter.shown.title) {
        presenter.valid = false;
        writeTitle(lcd, frame.title);
        wrote = true;
    }
    for (int line = 0; line < lcd::LINE_COUNT; ++line) {
        if (whole || frame.lines[line] != presenter.shown.lines[line]) {
            presenter.valid = false;
            writeLine(lcd, line, frame.lines[line]);
            wrote = true;
        }
    }
    if (!wrote)
        return false;
    lcdUpdate(lcd);
    presenter.shown = frame;
    presenter.valid = true;
    ++presenter.framesPushed;
    return true;
}
