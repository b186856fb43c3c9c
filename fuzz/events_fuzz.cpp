// Any sequence of client events, client answers and button presses on a fresh
// plugin record: the client model changing between them, client calls failing
// for good or for a few calls, texts up to 64 KiB, names that fill the
// plugin's buffer without a terminator, several connections, drains of the
// queue and button passes wherever the input puts them, then a last drain and
// pass. Afterwards every list and text went back to the client exactly once,
// the log holds the last ten messages sent, and only lines 0-7 were written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "fuzz_harness.h"
#include "plugin/plugin_thread.h"
#include "ui/buttons.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::loadStandins())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::resetStandins();
    bool pauseResult = true;
    std::unique_ptr<Plugin> p = fuzz::freshPlugin(pauseResult);
    fuzz::Input in{data, size};
    std::vector<fuzz::SentMessage> sent;
    while (!fuzz::exhausted(in)) {
        fuzz::Step step = fuzz::takeStep(in, false);
        switch (step.kind) {
            case fuzz::StepKind::Event:
                if (step.event)
                    enqueueEvent(*p, std::move(*step.event));
                if (step.sent)
                    sent.push_back(std::move(*step.sent));
                break;
            case fuzz::StepKind::Drain:
                fuzz::drainQueue(*p);
                break;
            case fuzz::StepKind::Pass:
                runButtonPass(*p);
                break;
            case fuzz::StepKind::Pause:
                // The next mute pauses end as if shutdown cut them short, or not.
                pauseResult = !pauseResult;
                break;
            default:
                break;
        }
    }
    fuzz::drainQueue(*p);
    runButtonPass(*p);
    fuzz::drainQueue(*p);

    fuzz::checkClientMemory();
    fuzz::checkLinesWritten();
    fuzz::checkLog(*p, sent);
    return 0;
}
