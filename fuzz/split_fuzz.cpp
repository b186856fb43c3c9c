// Where the plugin thread happens to render between a sequence of client
// events must not change where the display ends. The input is a program (the
// client model, its answers, events, button actions, frames) and a point to
// split it at; from the split on it keeps only its events, and the client
// answers every call alike. It runs twice on fresh records: once whole, with
// no frame at the split, and once with a frame there (a plain one, a forced
// one, or a button pass with no button down); after a last frame both runs
// show the same. Until the split both runs do the same, button presses
// included. Connections stay within what the model keeps: one forgotten to
// make room is a loss the bound accepts, and a frame in between changes which.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "ui/buttons.h"
#include "ui/render.h"

namespace {

enum class Between { Nothing, Refresh, ForcedRefresh, ButtonPass };

fuzz::VisibleFrame runSplit(const std::vector<fuzz::Step>& program, std::size_t split, Between between) {
    fuzz::Run run;
    fuzz::startRun(run);
    run.passAfterPress = true;
    for (std::size_t i = 0; i <= program.size(); ++i) {
        if (i == split) {
            fuzz::fixAnswers(run);
            if (between == Between::Refresh)
                refreshDisplay(*run.p);
            else if (between == Between::ForcedRefresh)
                refreshDisplay(*run.p, true);
            else if (between == Between::ButtonPass)
                runButtonPass(*run.p);
        }
        if (i < program.size())
            fuzz::perform(run, program[i]);
    }
    refreshDisplay(*run.p);
    fuzz::checkClientMemory();
    fuzz::checkDisplayCalls(run);
    return fuzz::visibleFrame();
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
    const Between between = static_cast<Between>(1 + fuzz::takeByte(in) % 3);
    std::vector<fuzz::Step> program = fuzz::takeProgram(in, fuzz::Handlers::Kept);
    // A shutdown cutting a mute pause short would leave presses unread.
    program.erase(std::remove_if(program.begin(), program.end(),
                                 [](const fuzz::Step& step) { return step.op == fuzz::Op::PauseResult; }),
                  program.end());
    const std::size_t split = at % (program.size() + 1);
    program.erase(std::remove_if(program.begin() + static_cast<std::ptrdiff_t>(split), program.end(),
                                 [](const fuzz::Step& step) { return !fuzz::isEvent(step.op); }),
                  program.end());

    const fuzz::VisibleFrame whole = runSplit(program, split, Between::Nothing);
    const fuzz::VisibleFrame parted = runSplit(program, split, between);
    if (whole != parted) {
        for (std::size_t i = 0; i < program.size(); ++i)
            std::fprintf(stderr, "%3zu %s\n", i, fuzz::describe(program[i]).c_str());
        fuzz::fail("run whole:\n" + describe(whole) + "with a frame before step " + std::to_string(split) +
                   ":\n" + describe(parted));
    }
    return 0;
}
