#include <cassert>
#include <mutex>

#include "host/host_calls.h"
#include "ui/buttons.h"
#include "ui/events.h"
#include "ui/plugin_state.h"

namespace {

struct MuteTexts {
    const char* readFailed;
    const char* writeFailed;
};

// Answered at once: the next frame reads the state back for the list's mute
// mark, so the toggle needs no pause to show what it did.
void toggleMute(PluginState& p, std::size_t flag, const MuteTexts& texts) {
    assert(p.modelLock.notHeld() && p.displayLock.notHeld());
    const uint64 handler = host::currentHandler(p.host);
    int muted = 0;
    if (host::selfVariable(p.host, handler, flag, &muted) != host::ERROR_OK)
        showOwnMessage(p, "Error", texts.readFailed);
    else if (host::setSelfVariable(p.host, handler, flag, muted == 0 ? 1 : 0) != host::ERROR_OK)
        showOwnMessage(p, "Error", texts.writeFailed);
    std::lock_guard<ModelLock> hold(p.modelLock);
    p.model.dirty = true;
}

}  // namespace

void toggleMicrophoneMute(PluginState& p) {
    toggleMute(p, host::CLIENT_INPUT_MUTED, {"Could not get current mic status", "Could not set mic status"});
}

void toggleSpeakerMute(PluginState& p) {
    toggleMute(p, host::CLIENT_OUTPUT_MUTED,
               {"Could not get current speaker status", "Could not set speaker status"});
}
