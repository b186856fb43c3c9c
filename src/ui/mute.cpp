#include "host/host_calls.h"
#include "ui/buttons.h"
#include "ui/overlay.h"
#include "ui/plugin_state.h"

namespace {

struct MuteTexts {
    const char* readFailed;
    const char* writeFailed;
};

// The pause lets the client settle the new state before the next button is
// read. The lock is released for it and client events are served meanwhile.
bool toggleMute(PluginState& p, std::unique_lock<std::mutex>& hold, std::size_t flag,
                const MuteTexts& texts) {
    int muted = 0;
    if (host::selfVariable(p.host, host::currentHandler(p.host), flag, &muted) != host::ERROR_OK)
        showMessage(p, "Error", texts.readFailed, "");
    else if (host::setSelfVariable(p.host, host::currentHandler(p.host), flag, muted == 0 ? 1 : 0) !=
             host::ERROR_OK)
        showMessage(p, "Error", texts.writeFailed, "");

    hold.unlock();
    const bool running = !p.pause || p.pause(MUTE_PAUSE);
    hold.lock();
    return running;
}

}  // namespace

bool toggleMicrophoneMute(PluginState& p, std::unique_lock<std::mutex>& hold) {
    return toggleMute(p, hold, host::CLIENT_INPUT_MUTED,
                      {"Could not get current mic status", "Could not set mic status"});
}

bool toggleSpeakerMute(PluginState& p, std::unique_lock<std::mutex>& hold) {
    return toggleMute(p, hold, host::CLIENT_OUTPUT_MUTED,
                      {"Could not get current speaker status", "Could not set speaker status"});
}
