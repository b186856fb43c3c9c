// The presenter: a frame reaches the display as the lines that differ from the
// last one pushed and exactly one update, after which it looks whether the
// display is still there; a display that may have lost what it showed gets
// everything.
#include <gtest/gtest.h>

#include <mutex>

#include <string>

#include "model/ui_state.h"
#include "present/frame.h"
#include "present/present.h"
#include "support/unit_fixture.h"
#include "view/layout.h"

namespace {

using testsupport::hasColour;

// Frames built from two different prefixes differ in the title and in each line, which the "all of
// it" case relies on: "a 0" to "a 7" become "b 0" to "b 7". Colours stay the same, so there the
// text alone makes the difference.
Frame numbered(const std::string& prefix) {
    Frame frame;
    frame.title = {prefix + " title", colour::titleRed};
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        frame.lines[line] = {prefix + " " + std::to_string(line), colour::listBlue};
    return frame;
}

class FrameTest : public testsupport::UnitTest {
  protected:
    // Reads back from the display, not from the presenter's record, so a line the presenter
    // skipped must still show its earlier text and colour.
    void expectVisible(const Frame& frame) {
        EXPECT_EQ(visibleTitle(), frame.title.text);
        EXPECT_TRUE(hasColour(display.visibleTitle(), frame.title.colour));
        for (int line = 0; line < lcd::LINE_COUNT; ++line) {
            SCOPED_TRACE("line " + std::to_string(line));
            EXPECT_EQ(visibleText(line), frame.lines[line].text);
            EXPECT_TRUE(hasColour(display.visible(line), frame.lines[line].colour));
        }
    }
};

TEST_F(FrameTest, WritesOnlyWhatDiffersThenOneUpdate) {
    const Frame before = numbered("a");
    // In a trace, T is the title written, L and a digit that line, U the update and C the look
    // whether the display is still there. The order counts, as the whole string is compared.
    const struct {
        const char* name;
        bool valid;
        void (*change)(Frame&);
        const char* trace;
    } cases[] = {
        {"nothing differs", true, [](Frame&) {}, ""},
        {"the title's text", true, [](Frame& f) { f.title.text = "b"; }, "T U C"},
        {"the title's colour", true, [](Frame& f) { f.title.colour = colour::white; }, "T U C"},
        {"a line's colour", true, [](Frame& f) { f.lines[3].colour = colour::white; }, "L3 U C"},
        {"two lines' texts", true,
         [](Frame& f) {
             // An emptied line is a difference like any other: unless it is written, the old text
             // stays on the display.
             f.lines[0].text = "";
             f.lines[7].text = "b 7";
         },
         "L0 L7 U C"},
        {"all of it", true, [](Frame& f) { f = numbered("b"); }, "T L0 L1 L2 L3 L4 L5 L6 L7 U C"},
        // At start, or with the display seen again: whatever it shows now.
        {"not valid, nothing differs", false, [](Frame&) {}, "T L0 L1 L2 L3 L4 L5 L6 L7 U C"},
        {"not valid, one line differs", false, [](Frame& f) { f.lines[5].text = "b"; },
         "T L0 L1 L2 L3 L4 L5 L6 L7 U C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display.reset();
        std::lock_guard<DisplayMutex> hold(p.display.lock);
        Presenter& presenter = p.display.presenter;
        // A fresh presenter keeps the last case's frame and count out of this one.
        presenter = Presenter{};
        ASSERT_TRUE(presentFrame(p.display, before));
        // Set only after the first push, because a push leaves valid true and would undo an
        // earlier false.
        presenter.valid = c.valid;
        const std::uint64_t pushed = presenter.framesPushed;
        Frame after = before;
        c.change(after);
        // Marked after the first push, so the trace holds the second one alone.
        const std::size_t from = mark();

        const bool wrote = presentFrame(p.display, after);

        EXPECT_EQ(trace(from), c.trace);
        // The result tells whether anything was written: an unchanged frame gives false and leaves
        // the count alone.
        EXPECT_EQ(wrote, std::string(c.trace) != "");
        EXPECT_EQ(presenter.framesPushed, pushed + (wrote ? 1 : 0));
        EXPECT_TRUE(presenter.valid);
        EXPECT_TRUE(presenter.shown == after);
        expectVisible(after);
    }
}

// The first frame goes out whole, even one of blank lines.
TEST_F(FrameTest, FirstFrameIsWrittenWhole) {
    fillLines();
    std::lock_guard<DisplayMutex> hold(p.display.lock);
    Presenter& presenter = p.display.presenter;
    presenter = Presenter{};
    const std::size_t from = mark();

    EXPECT_TRUE(presentFrame(p.display, Frame{}));

    EXPECT_EQ(trace(from), "T L0 L1 L2 L3 L4 L5 L6 L7 U C");
    // The count goes up once for a frame, not once for each of its nine writes.
    EXPECT_EQ(presenter.framesPushed, 1u);
    expectVisible(Frame{});
}

}  // namespace
