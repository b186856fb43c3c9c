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

// What the server did not get from either mute toggle: the user's mute state.
constexpr char MUTE_NOT_SENT[] = "Could not send mute status";

// The request's code is kept, the oldest of the kept ones giving way.
void keepSentRequest(Model& m, uint64 handler, const char (&code)[host::RETURN_CODE_BUFFER],
                     RequestKind kind) {
    assert(m.lock.held());
    SentRequest& slot = m.sentRequests[m.nextSentRequest];
    m.nextSentRequest = (m.nextSentRequest + 1) % m.sentRequests.size();
    slot.handler = handler;
    std::copy(std::begin(code), std::end(code), slot.code.begin());
    slot.kind = kind;
}

// No answer will come for a request that was not sent.
void forgetSentRequest(Model& m, uint64 handler, const char (&code)[host::RETURN_CODE_BUFFER]) {
    assert(m.lock.held());
    for (SentRequest& sent : m.sentRequests) {
        if (sent.handler == handler && std::strcmp(sent.code.data(), code) == 0)
            sent = SentRequest{};
    }
}

std::array<char, host::PLUGIN_ID_BUFFER> pluginIdOf(Model& model) {
    std::array<char, host::PLUGIN_ID_BUFFER> pluginId{};
    changeModel(model, Accept::Always, [&](Model& m, Released&) { pluginId = m.pluginId; });
    return pluginId;
}

// With the plugin's ID the request carries a return code, kept before it is
// sent, since the server may answer before the request returns. `send` is
// given the code (null: none) and tells whether the server is to answer.
template <typename Send>
bool sendCoded(Model& model, const TS3Functions& host, uint64 handler, RequestKind kind,
               const std::array<char, host::PLUGIN_ID_BUFFER>& pluginId, Send&& send) {
    char code[host::RETURN_CODE_BUFFER] = "";
    if (pluginId[0] != '\0')
        host::makeReturnCode(host, pluginId.data(), code);
    const bool coded = code[0] != '\0';
    if (coded)
        changeModel(model, Accept::Always,
                    [&](Model& m, Released&) { keepSentRequest(m, handler, code, kind); });
    const bool answered = send(coded ? code : nullptr);
    if (!answered && coded)
        changeModel(model, Accept::Always, [&](Model& m, Released&) { forgetSentRequest(m, handler, code); });
    return answered;
}

bool sendMove(Model& model, const TS3Functions& host, uint64 handler, anyID own, uint64 channel,
              const std::array<char, host::PLUGIN_ID_BUFFER>& pluginId) {
    return sendCoded(model, host, handler, RequestKind::Move, pluginId, [&](const char* code) {
        return host::requestMove(host, handler, own, channel, code) == host::ERROR_OK;
    });
}

// Set in the client, the state is the user's alone until the client sends
// it: only the flush makes others see it. A flush with nothing to send is no
// failure, yet no answer of the server comes for it.
bool flushSelfUpdates(Model& model, const TS3Functions& host, uint64 handler) {
    bool sent = true;
    sendCoded(model, host, handler, RequestKind::SelfUpdates, pluginIdOf(model), [&](const char* code) {
        const unsigned int answer = host::flushSelfUpdates(host, handler, code);
        sent = answer == host::ERROR_OK || answer == host::ERROR_OK_NO_UPDATE;
        return answer == host::ERROR_OK;
    });
    return sent;
}

struct SelfVariableTexts {
    const char* readFailed;
    const char* writeFailed;
    const char* sendFailed;
};

// Answered at once: the next frame reads the state back for the list's
// header mark, so the toggle needs no pause to show what it did.
void toggleSelfVariable(Model& model, const TS3Functions& host, std::size_t flag,
                        const SelfVariableTexts& texts) {
    assert(model.lock.notHeld());
    const uint64 handler = host::currentHandler(host);
    int on = 0;
    const char* failure = nullptr;
    if (host::selfVariable(host, handler, flag, &on) != host::ERROR_OK)
        failure = texts.readFailed;
    else if (host::setSelfVariable(host, handler, flag, on == 0 ? 1 : 0) != host::ERROR_OK)
        failure = texts.writeFailed;
    else if (!flushSelfUpdates(model, host, handler))
        failure = texts.sendFailed;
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
    else if (request == ButtonRequest::ToggleAway)
        toggleAway(m, host);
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
    changeModel(model, Accept::Always, [&](Model& m, Released&) {
        channel = m.ui.selectedChannelId;
        handler = m.ui.selectedChannelHandler;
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
            moved = sendMove(model, host, handler, own, channel, pluginIdOf(model));
    }
    changeModel(model, Accept::Always, [&](Model& m, Released&) {
        m.ui.screen = screen::ChannelClientList;
        m.ui.moveError = !moved;
        m.dirty = true;
    });
}

void toggleMicrophoneMute(Model& m, const TS3Functions& host) {
    toggleSelfVariable(m, host, host::CLIENT_INPUT_MUTED,
                       {"Could not get current mic status", "Could not set mic status", MUTE_NOT_SENT});
}

void toggleSpeakerMute(Model& m, const TS3Functions& host) {
    toggleSelfVariable(
        m, host, host::CLIENT_OUTPUT_MUTED,
        {"Could not get current speaker status", "Could not set speaker status", MUTE_NOT_SENT});
}

void toggleAway(Model& m, const TS3Functions& host) {
    toggleSelfVariable(
        m, host, host::CLIENT_AWAY,
        {"Could not get away status", "Could not set away status", "Could not send away status"});
}
