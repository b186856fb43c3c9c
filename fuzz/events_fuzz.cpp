// Any sequence of client events, client answers and button presses on a fresh
// plugin record: the client model changing between them and right after a
// call, client calls failing for good or for a few calls, texts up to 64 KiB,
// names that fill the plugin's buffer without a terminator, far more
// connections and talkers than are kept, the display lost and found again,
// frames and button passes wherever the input puts them, then a last frame and
// pass. Along the way the model's invariants hold after every change (the fuzz
// build checks them), and a snapshot rendered twice gives the same frame.
// Afterwards every list and text went back to the client exactly once, only
// lines 0-7 were written, one update each frame, the log holds the last ten
// messages sent and the talkers stay within their bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_harness.h"
#include "input/buttons.h"
#include "input/requests.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/frame_loop.h"
#include "view/render.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::loadStandins())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::vector<fuzz::Step> program = fuzz::takeProgram(in, fuzz::Handlers::Any);
    fuzz::listOnFailure(program);
    fuzz::Run run;
    fuzz::startRun(run);
    for (const fuzz::Step& step : program)
        fuzz::perform(run, step);
    run.pauseResult = true;
    refreshDisplay(*run.p);
    runButtonPass(*run.p);

    fuzz::checkRenderDeterministic(run);
    fuzz::checkModelBounds(run);
    fuzz::checkClientMemory();
    fuzz::checkDisplayCalls(run);
    fuzz::endRun(run);
    return 0;
}
