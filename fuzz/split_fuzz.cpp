// Where the plugin thread happens to render between a sequence of client
// events must not change where the display ends. The input is a program (the
// client model, its answers, events, button actions, frames) and a point to
// split it at; from the split on it keeps only its events, and the client
// answers every call alike. It runs twice on fresh records, once whole and
// once with a frame at the split; after a last frame both show the same (a
// display left unplugged is plugged back for it first).
// Until the split both runs do the same, button presses included. The frame
// is a plain one: a forced frame (or a button pass after the display came
// back) shows what the client changed without an event, which the whole run
// rightly does not. Connections stay within what the model keeps: one
// forgotten to make room is a loss the bound accepts, and a frame in between
// changes which. Tab switches are as the client makes them: the new tab is
// current before the plugin is told.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/frame_loop.h"
#include "view/render.h"

namespace {

// Whether the program leaves the display unplugged; the same in both runs,
// as only events come after the split.
bool unpluggedAtEnd(const std::vector<fuzz::Step>& program) {
    bool unplugged = false;
    for (const fuzz::Step& step : program) {
        if (step.op == fuzz::Op::DisplayConnected)
            unplugged = !step.on;
    }
    return unplugged;
}

fuzz::VisibleFrame runSplit(const std::vector<fuzz::Step>& program, std::size_t split, bool frameAtSplit) {
    fuzz::Run run;
    fuzz::startRun(run);
    run.passAfterPress = true;
    for (std::size_t i = 0; i <= program.size(); ++i) {
        if (i == split) {
            fuzz::fixAnswers(run);
            if (frameAtSplit)
                refreshDisplay(*run.p);
        }
        if (i < program.size())
            fuzz::perform(run, program[i]);
    }
    if (unpluggedAtEnd(program)) {
        // A display found gone by a frame is written no more until a look
        // finds it back, so what an unplugged one holds tells where the
        // frames fell, not where the display ends. Both runs plug it back;
        // the look that finds it there (in the run whose frame found it gone)
        // draws all anew, so the last frame does in both.
        fuzz::Step plugBack;
        plugBack.op = fuzz::Op::DisplayConnected;
        plugBack.on = true;
        fuzz::perform(run, plugBack);
        runButtonPass(*run.p);
        refreshDisplay(*run.p, true);
    } else {
        refreshDisplay(*run.p);
    }
    fuzz::checkClientMemory();
    fuzz::checkDisplayCalls(run);
    const fuzz::VisibleFrame shown = fuzz::visibleFrame();
    fuzz::endRun(run);
    return shown;
}

std::string describe(const fuzz::VisibleFrame& frame) {
    std::string text;
    for (std::size_t i = 0; i < frame.size(); ++i)
        text += (i == 0 ? "  title: " : "  " + std::to_string(i - 1) + ": ") + frame[i] + "\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::loadStandins())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint16_t at = fuzz::takeU16(in);
    std::vector<fuzz::Step> program = fuzz::takeProgram(in, fuzz::Handlers::Kept);
    // A shutdown cutting a mute pause short would leave presses unread.
    program.erase(std::remove_if(program.begin(), program.end(),
                                 [](const fuzz::Step& step) { return step.op == fuzz::Op::PauseResult; }),
                  program.end());
    const std::size_t split = at % (program.size() + 1);
    program.erase(std::remove_if(program.begin() + static_cast<std::ptrdiff_t>(split), program.end(),
                                 [](const fuzz::Step& step) { return !fuzz::isEvent(step.op); }),
                  program.end());
    // A tab switch picks the screen by the new tab's status at its time, which
    // the client tells only at the next frame: a switch after the split, or a
    // status of a tab switched to before it, is judged by answers the two runs
    // get at different times.
    std::vector<uint64> switchedTo;
    for (std::size_t i = 0; i < split; ++i) {
        if (program[i].op == fuzz::Op::TabEvent || program[i].op == fuzz::Op::SetCurrent)
            switchedTo.push_back(program[i].handler);
    }
    program.erase(std::remove_if(program.begin() + static_cast<std::ptrdiff_t>(split), program.end(),
                                 [&](const fuzz::Step& step) {
                                     return step.op == fuzz::Op::TabEvent ||
                                            (step.op == fuzz::Op::StatusEvent &&
                                             std::find(switchedTo.begin(), switchedTo.end(), step.handler) !=
                                                 switchedTo.end());
                                 }),
                  program.end());

    fuzz::listOnFailure(program);
    const fuzz::VisibleFrame whole = runSplit(program, split, false);
    const fuzz::VisibleFrame parted = runSplit(program, split, true);
    if (whole != parted)
        fuzz::fail("run whole:\n" + describe(whole) + "with a frame before step " + std::to_string(split) +
                   ":\n" + describe(parted));
    return 0;
}
