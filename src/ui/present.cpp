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

// What differs on the colour display, without the update; true when it wrote.
bool writeColour(const LcdBinding& lcd, Presenter& presenter, const Frame& frame) {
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
    return wrote;
}

bool writeMono(const LcdBinding& lcd, MonoPresenter& presenter, const MonoFrame& frame) {
    const bool whole = !presenter.valid;
    bool wrote = false;
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line) {
        if (whole || frame.lines[line] != presenter.shown.lines[line]) {
            presenter.valid = false;
            lcdMonoSetText(lcd, line, widenText(frame.lines[line]).c_str());
            wrote = true;
        }
    }
    return wrote;
}

template <typename DisplayPresenter, typename DisplayFrame>
void pushed(DisplayPresenter& presenter, const DisplayFrame& frame) {
    presenter.shown = frame;
    presenter.valid = true;
    ++presenter.framesPushed;
}

}  // namespace

// A frame cut short (memory running out, a library that throws) may have
// written lines it never made visible, which the next frame's comparison with
// `shown` cannot know of: until this one is pushed, the next goes out whole.
bool presentFrame(const LcdBinding& lcd, Presenter& presenter, const Frame& frame) {
    if (!writeColour(lcd, presenter, frame))
        return false;
    lcdUpdate(lcd);
    pushed(presenter, frame);
    return true;
}

bool presentFrames(const LcdBinding& lcd, Presenter& presenter, const Frame& frame,
                   MonoPresenter& monoPresenter, const MonoFrame* mono) {
    const bool colourWrote = presenter.connected && writeColour(lcd, presenter, frame);
    const bool monoWrote = mono && monoPresenter.connected && writeMono(lcd, monoPresenter, *mono);
    if (!colourWrote && !monoWrote)
        return false;
    lcdUpdate(lcd);
    if (colourWrote)
        pushed(presenter, frame);
    if (monoWrote)
        pushed(monoPresenter, *mono);
    return true;
}
