#include "input/requests.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <iterator>

#include "host/host_calls.h"
#include "model/change.h"
#include "model/events.h"

namespace {

// The request's code is kept, the oldest of the kept ones giving way.
void keepSentRequest(Model& m, uint64 handler, const char (&code)[host::RETURN_CODE_BUFFER]) {
    assert(m.lock.held());
    SentRequest& slot = m.sentRequests[m.nextSentRequest];
    m.nextSentRequest = (m.nextSentRequest + 1) % m.sentRequests.size();
    slot.handler = handler;
    std::copy(std::begin(code), std::end(code), slot.code.begin());
}

// No answer will come for a request that was not sent.
void forgetSentRequest(Model& m, uint64 handler, const char (&code)[host::RETURN_CODE_BUFFER]) {
    assert(m.lock.held());
    for (SentRequest& sent : m.sentRequests) {
        if (sent.handler == handler && std::strcmp(sent.code.data(), code) == 0)
            sent = SentRequest{};
    }
}

// With the plugin's ID the request carries a return code, kept before it is
// sent, since the server may answer before the request returns.
bool sendMove(Model& model, const TS3Functions& host, uint64 handler, anyID own, uint64 channel,
              const std::array<char, host::PLUGIN_ID_BUFFER>& pluginId) {
    char code[host::RETURN_CODE_BUFFER] = "";
    if (pluginId[0] != '\0')
        host::makeReturnCode(host, pluginId.data(), code);
    const bool coded = code[0] != '\0';
    if (coded)
        changeModel(model, Accept::Always, [&](Model& m, Released&) { keepSentRequest(m, handler, code); });
    const bool moved =
        host::requestMove(host, handler, own, channel, coded ? code : nullptr) == host::ERROR_OK;
    if (!moved && coded)
        changeModel(model, Accept::Always, [&](Model& m, Released&) { forgetSentRequest(m, handler, code); });
    return moved;
}

struct MuteTexts {
    const char* readFailed;
    const char* writeFailed;
};

// Answered at once: the next frame reads the state back for the list's mute
// mark, so the toggle needs no pause to show what it did.
void toggleMute(Model& model, const TS3Functions& host, std::size_t flag, const MuteTexts& texts) {
    assert(model.lock.notHeld());
    const uint64 handler = host::currentHandler(host);
    int muted = 0;
    const char* failure = nullptr;
    if (host::selfVariable(host, handler, flag, &muted) != host::ERROR_OK)
        failure = texts.readFailed;
    else if (host::setSelfVariable(host, handler, flag, muted == 0 ? 1 : 0) != host::ERROR_OK)
        failure = texts.writeFailed;
    Posting error;
    if (failure) {
        try {
            error = makeOwnPosting(ERROR_SENDER, failure);
        } catch (...) {
        }
    }
    changeModel(model, Accept::Always, [&](Model& m, Released& released) {
        if (error.shown && m.accepting)
            noteMessage(m, std::move(error), released);
        m.dirty = true;
    });
}

}  // namespace

void sendButtonRequest(Model& m, const TS3Functions& host, ButtonRequest request) {
    if (request == ButtonRequest::Move)
        requestChannelMove(m, host);
    else if (request == ButtonRequest::MuteMicrophone)
        toggleMicrophoneMute(m, host);
    else if (request == ButtonRequest::MuteSpeakers)
        toggleSpeakerMute(m, host);
}

// With no channel highlighted there is nowhere to go, and with no own ID
// nobody to move: such a request could only fail, so none is sent. A channel
// ID names another channel, or none, on another server: the move goes to the
// tab the channel was drawn for, and only while the client still shows that
// tab. Once it shows another, the user has not seen its channels yet, and
// Move Channels stays, to be drawn again for the tab shown.
void requestChannelMove(Model& model, const TS3Functions& host) {
    assert(model.lock.notHeld());
    uint64 channel = 0;
    uint64 handler = 0;
    std::array<char, host::PLUGIN_ID_BUFFER> pluginId{};
    changeModel(model, Accept::Always, [&](Model& m, Released&) {
        channel = m.ui.selectedChannelId;
        handler = m.ui.selectedChannelHandler;
        pluginId = m.pluginId;
    });
    if (channel != 0 && host::currentHandler(host) != handler)
        return;
    bool moved = false;
    if (channel != 0) {
        anyID own = 0;
        changeModel(model, Accept::Always, [&](Model& m, Released&) {
            if (const ConnectionRecord* record = findConnection(m, handler))
                own = record->ownClientId;
        });
        if (own == 0 && host::clientID(host, handler, &own) != host::ERROR_OK)
            own = 0;
        if (own != 0)
            moved = sendMove(model, host, handler, own, channel, pluginId);
    }
    changeModel(model, Accept::Always, [&](Model& m, Released&) {
        m.ui.screen = screen::ChannelClientList;
        m.ui.moveError = !moved;
        m.dirty = true;
    });
}

void toggleMicrophoneMute(Model& m, const TS3Functions& host) {
    toggleMute(m, host, host::CLIENT_INPUT_MUTED,
               {"Could not get current mic status", "Could not set mic status"});
}

void toggleSpeakerMute(Model& m, const TS3Functions& host) {
    toggleMute(m, host, host::CLIENT_OUTPUT_MUTED,
               {"Could not get current speaker status", "Could not set speaker status"});
}
