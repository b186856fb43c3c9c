#include <cassert>

#include "host/host_calls.h"
#include "ui/buttons.h"
#include "ui/events.h"
#include "ui/plugin_state.h"

namespace {

struct MuteTexts {
    const char* readFailed;
    const char* writeFailed;
};

// The pause lets the client settle the new state before the next button is
// read; frames go on being rendered meanwhile.
bool toggleMute(PluginState& p, std::size_t flag, const MuteTexts& texts) {
    assert(p.modelLock.notHeld() && p.displayLock.notHeld());
    const uint64 handler = host::currentHandler(p.host);
    int muted = 0;
    if (host::selfVariable(p.host, handler, flag, &muted) != host::ERROR_OK)
        showOwnMessage(p, "Error", texts.readFailed);
    else if (host::setSelfVariable(p.host, handler, flag, muted == 0 ? 1 : 0) != host::ERROR_OK)
        showOwnMessage(p, "Error", texts.writeFailed);
    return !p.pause || p.pause(MUTE_PAUSE);
}

}  // namespace

bool toggleMicrophoneMute(PluginState& p) {
    return toggleMute(p, host::CLIENT_INPUT_MUTED,
                      {"Could not get current mic status", "Could not set mic status"});
}

bool toggleSpeakerMute(PluginState& p) {
    return toggleMute(p, host::CLIENT_OUTPUT_MUTED,
                      {"Could not get current speaker status", "Could not set speaker status"});
}
