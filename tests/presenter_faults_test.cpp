// The presenter trusts only what reached the display: a title or line the
// library refused is written again, with the next frame or at the next look,
// until it is shown; a display that went away while a frame was written gets
// the whole frame at the look that finds it back. Help is shown whole, then
// the Menu is drawn over it while the display fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_control.h"
#include "host/host_functions.h"
#include "plugin/button_pass.h"
#include "plugin/frame_loop.h"
#include "support/screen_fixture.h"
#include "view/render.h"

namespace {

using standin::CallKind;

class PresenterFaultsTest : public testsupport::ScreenTest {
  protected:
    // A fresh model and display serving the displays asked for, Help shown
    // whole on each.
    void showHelp(bool colour, bool mono) {
        freshCase();
        display.setConnected(colour);
        display.setMonoConnected(mono);
        p.display.presenter.connected = colour;
        p.display.monoPresenter.connected = mono;
        drawScreen(screen::Help);
        ASSERT_TRUE(showsRendered());
    }

    // Whether the served displays show the frames the model renders to now.
    ::testing::AssertionResult showsRendered() {
        Learnt learnt;
        MonoFrame mono;
        const Frame frame = renderFrame(snapshotOf(p.model), p.host, learnt, &mono);
        if (p.display.presenter.connected) {
            if (visibleTitle() != frame.title.text)
                return ::testing::AssertionFailure() << "the title is \"" << visibleTitle()
                                                     << "\", expected \"" << frame.title.text << "\"";
            for (int line = 0; line < lcd::LINE_COUNT; ++line) {
                if (visibleText(line) != frame.lines[line].text)
                    return ::testing::AssertionFailure()
                           << "line " << line << " is \"" << visibleText(line) << "\", expected \""
                           << frame.lines[line].text << "\"";
            }
        }
        if (p.display.monoPresenter.connected) {
            const std::vector<std::string> shown = display.visibleMonoFrame();
            for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line) {
                if (shown[line] != mono.lines[line])
                    return ::testing::AssertionFailure()
                           << "monochrome line " << line << " is \"" << shown[line] << "\", expected \""
                           << mono.lines[line] << "\"";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The title and text writes since `from`, as the trace spells them.
    std::string writesSince(std::size_t from) const {
        std::string writes;
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            const CallKind kind = calls[i].kind;
            if (kind != CallKind::SetTitle && kind != CallKind::SetText && kind != CallKind::MonoSetText)
                continue;
            const std::string token = testsupport::callTrace({calls[i]});
            writes += (writes.empty() ? "" : " ") + token;
        }
        return writes;
    }

    long long updatesSince(std::size_t from) const {
        long long updates = 0;
        const std::vector<standin::Call> calls = display.calls();
        for (std::size_t i = from; i < calls.size(); ++i)
            updates += calls[i].kind == CallKind::Update ? 1 : 0;
        return updates;
    }

    void showMenu() { drawScreen(screen::Menu); }
};

// The Menu's first writes are refused. Down on the Menu changes its lines 0
// and 1 only, so the next frame writes the others only because they were
// refused; a look writes nothing but what was refused. Once all is shown, a
// look writes nothing more.
TEST_F(PresenterFaultsTest, ARefusedWriteIsWrittenAgainUntilItIsShown) {
    enum class Heal { NextLook, NextFrame };
    const struct {
        const char* name;
        CallKind refused;
        int refusals;
        bool mono;
        Heal heal;
        // Refused once more at the first look, which then heals nothing.
        int refusedAtLook;
        const char* healingWrites;
    } cases[] = {
        {"lines, at the next look", CallKind::SetText, 3, false, Heal::NextLook, 0, "L0 L1 L2"},
        {"lines, with the next frame", CallKind::SetText, 3, false, Heal::NextFrame, 0, "L0 L1 L2"},
        {"the title, at the next look", CallKind::SetTitle, 1, false, Heal::NextLook, 0, "T"},
        {"the title, with the next frame", CallKind::SetTitle, 1, false, Heal::NextFrame, 0, "T L0 L1"},
        {"a line refused at two looks", CallKind::SetText, 1, false, Heal::NextLook, 1, "L0"},
        {"monochrome lines, at the next look", CallKind::MonoSetText, 2, true, Heal::NextLook, 0, "M0 M1"},
        {"monochrome lines, with the next frame", CallKind::MonoSetText, 2, true, Heal::NextFrame, 0,
         "M0 M1 M2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(showHelp(!c.mono, c.mono));
        display.refuseFrom(c.refused, c.refusals);

        showMenu();

        ASSERT_EQ(p.model.ui.screen, screen::Menu);
        ASSERT_FALSE(showsRendered());
        if (c.refusedAtLook > 0) {
            display.refuseFrom(c.refused, c.refusedAtLook);
            runButtonPass(p);
            EXPECT_FALSE(showsRendered());
        }
        const std::size_t from = mark();

        if (c.heal == Heal::NextLook)
            runButtonPass(p);
        else
            actOnButton(p, lcd::BUTTON_DOWN);

        EXPECT_TRUE(showsRendered());
        EXPECT_EQ(writesSince(from), c.healingWrites);
        EXPECT_EQ(updatesSince(from), 1);
        const std::size_t healed = mark();
        runButtonPass(p);
        EXPECT_EQ(writesSince(healed), "");
        EXPECT_EQ(updatesSince(healed), 0);
    }
}

// Whether the display was unplugged while the Menu was drawn for it and is
// back by the next look, or answers not connected once after the frame, the
// next look gives it everything; the other display keeps what it had.
TEST_F(PresenterFaultsTest, ADisplayLostWhileAFrameIsWrittenGetsItWholeAtTheNextLook) {
    enum class Loss { UnpluggedWhileRendering, NotSeenAfterTheFrame };
    const struct {
        const char* name;
        bool mono;
        Loss loss;
        const char* wholeWrites;
    } cases[] = {
        {"colour, unplugged while the frame renders", false, Loss::UnpluggedWhileRendering,
         "T L0 L1 L2 L3 L4 L5 L6 L7"},
        {"colour, not seen after the frame", false, Loss::NotSeenAfterTheFrame, "T L0 L1 L2 L3 L4 L5 L6 L7"},
        {"monochrome, unplugged while the frame renders", true, Loss::UnpluggedWhileRendering, "M0 M1 M2 M3"},
        {"monochrome, not seen after the frame", true, Loss::NotSeenAfterTheFrame, "M0 M1 M2 M3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(showHelp(!c.mono, c.mono));
        const auto plug = [&](bool in) {
            if (c.mono)
                display.setMonoConnected(in);
            else
                display.setConnected(in);
        };
        if (c.loss == Loss::UnpluggedWhileRendering)
            clientstandin::duringNextCall(host::getCurrentServerConnectionHandlerID, [&] { plug(false); });
        else
            display.refuseFrom(CallKind::IsConnected, 1);

        showMenu();
        plug(true);

        ASSERT_EQ(p.model.ui.screen, screen::Menu);
        const std::size_t from = mark();
        runButtonPass(p);
        EXPECT_EQ(writesSince(from), c.wholeWrites);
        EXPECT_EQ(updatesSince(from), 1);
        EXPECT_TRUE(showsRendered());
        const std::size_t after = mark();
        runButtonPass(p);
        EXPECT_EQ(writesSince(after), "");
    }
}

}  // namespace
