#include "present/present.h"

#include <cassert>

#include "messages/text.h"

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
bool presentFrame(DisplayState& d, const Frame& frame) {
    assert(d.lock.held());
    if (!writeColour(d.lcd, d.presenter, frame))
        return false;
    lcdUpdate(d.lcd);
    pushed(d.presenter, frame);
    return true;
}

bool presentFrames(DisplayState& d, const Frame& frame, const MonoFrame* mono) {
    assert(d.lock.held());
    const bool colourWrote = d.presenter.connected && writeColour(d.lcd, d.presenter, frame);
    const bool monoWrote = mono && d.monoPresenter.connected && writeMono(d.lcd, d.monoPresenter, *mono);
    if (!colourWrote && !monoWrote)
        return false;
    lcdUpdate(d.lcd);
    if (colourWrote)
        pushed(d.presenter, frame);
    if (monoWrote)
        pushed(d.monoPresenter, *mono);
    return true;
}
