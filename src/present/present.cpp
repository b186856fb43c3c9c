#include "present/present.h"

#include <cassert>
#include <cstddef>

#include "messages/text.h"

namespace {

constexpr std::size_t TITLE_BIT = lcd::LINE_COUNT;

// True when the line is on the display, as far as the plugin can know. A
// library without the entry point never shows it however often it is asked,
// so only a write the library refused is made again.
bool writeTitle(const LcdBinding& lcd, const FrameLine& title) {
    return !lcd.colorSetTitle || lcdSetTitle(lcd, widenText(title.text).c_str(), title.colour.red,
                                             title.colour.green, title.colour.blue);
}

bool writeLine(const LcdBinding& lcd, int line, const FrameLine& text) {
    return !lcd.colorSetText || lcdSetText(lcd, line, widenText(text.text).c_str(), text.colour.red,
                                           text.colour.green, text.colour.blue);
}

bool writeMonoLine(const LcdBinding& lcd, int line, const std::string& text) {
    return !lcd.monoSetText || lcdMonoSetText(lcd, line, widenText(text).c_str());
}

// One place of a frame (a line, or the title at `bit`): written when the
// display may hold anything (`whole`), refused it last time, or shows other
// text. A frame that starts writing is not valid until it is pushed.
template <typename DisplayPresenter, typename Write>
void writeIfDue(DisplayPresenter& presenter, bool whole, std::size_t bit, bool differs, bool& wrote,
                Write&& write) {
    if (!whole && !presenter.refused[bit] && !differs)
        return;
    presenter.valid = false;
    presenter.refused[bit] = !write();
    wrote = true;
}

// What is to be written on the colour display, without the update; true when
// it wrote.
bool writeColour(const LcdBinding& lcd, Presenter& presenter, const Frame& frame) {
    const bool whole = !presenter.valid;
    bool wrote = false;
    writeIfDue(presenter, whole, TITLE_BIT, frame.title != presenter.shown.title, wrote,
               [&] { return writeTitle(lcd, frame.title); });
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        writeIfDue(presenter, whole, static_cast<std::size_t>(line),
                   frame.lines[line] != presenter.shown.lines[line], wrote,
                   [&] { return writeLine(lcd, line, frame.lines[line]); });
    return wrote;
}

bool writeMono(const LcdBinding& lcd, MonoPresenter& presenter, const MonoFrame& frame) {
    const bool whole = !presenter.valid;
    bool wrote = false;
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line)
        writeIfDue(presenter, whole, static_cast<std::size_t>(line),
                   frame.lines[line] != presenter.shown.lines[line], wrote,
                   [&] { return writeMonoLine(lcd, line, frame.lines[line]); });
    return wrote;
}

template <typename DisplayPresenter, typename DisplayFrame>
void pushed(DisplayPresenter& presenter, const DisplayFrame& frame) {
    presenter.shown = frame;
    presenter.valid = true;
    ++presenter.framesPushed;
}

// A display unplugged while the frame was written kept none of it, or part of
// it, whatever the writes answered. Found gone after the update, it counts as
// not connected: the look that finds it back gives it the whole frame. (A
// library that cannot tell is never started with.)
template <typename DisplayPresenter>
void lookAfterPush(const LcdBinding& lcd, DisplayPresenter& presenter, int lcdType) {
    if (lcd.isConnected && !lcdIsConnected(lcd, lcdType)) {
        presenter.connected = false;
        presenter.valid = false;
    }
}

// Either frame may be null: that display is given nothing.
bool push(DisplayState& d, const Frame* frame, const MonoFrame* mono) {
    const bool colourWrote = frame && writeColour(d.lcd, d.presenter, *frame);
    const bool monoWrote = mono && writeMono(d.lcd, d.monoPresenter, *mono);
    if (!colourWrote && !monoWrote)
        return false;
    lcdUpdate(d.lcd);
    if (colourWrote) {
        pushed(d.presenter, *frame);
        lookAfterPush(d.lcd, d.presenter, lcd::TYPE_COLOR);
    }
    if (monoWrote) {
        pushed(d.monoPresenter, *mono);
        lookAfterPush(d.lcd, d.monoPresenter, lcd::TYPE_MONO);
    }
    return true;
}

template <typename DisplayPresenter>
bool refusedSome(const DisplayPresenter& presenter) {
    return presenter.connected && presenter.valid && presenter.refused.any();
}

}  // namespace

// A frame cut short (memory running out, a library that throws) may have
// written lines it never made visible, which the next frame's comparison with
// `shown` cannot know of: until this one is pushed, the next goes out whole.
bool presentFrame(DisplayState& d, const Frame& frame) {
    assert(d.lock.held());
    return push(d, &frame, nullptr);
}

bool presentFrames(DisplayState& d, const Frame& frame, const MonoFrame* mono) {
    assert(d.lock.held());
    return push(d, d.presenter.connected ? &frame : nullptr, d.monoPresenter.connected ? mono : nullptr);
}

bool presentRefused(DisplayState& d) {
    assert(d.lock.held());
    const bool colour = refusedSome(d.presenter);
    const bool mono = refusedSome(d.monoPresenter);
    if (!colour && !mono)
        return false;
    // Copies: pushing a frame replaces what `shown` holds.
    const Frame colourAgain = d.presenter.shown;
    const MonoFrame monoAgain = d.monoPresenter.shown;
    return push(d, colour ? &colourAgain : nullptr, mono ? &monoAgain : nullptr);
}
