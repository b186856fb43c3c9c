/*
 * Turns each client callback into one short change of the model. Work that needs memory or reads
 * the client's texts mostly happens first, on the calling thread. The result is captured by a
 * lambda, which applyEvent hands to changeModel. The lambdas capture locals by reference, so a
 * change has to run before the function that made it returns. Functions that build postings catch
 * exceptions themselves, because all the event functions are noexcept and an escaping exception
 * would end the process.
 */
#include "plugin/events.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "input/hotkeys.h"
#include "messages/message_lines.h"
#include "messages/text.h"
#include "model/change.h"
#include "model/events.h"
#include "plugin/plugin_state.h"

namespace {

// The frame of every event: the model's frame, then the thread told. The
// plugin never calls the client with the model's lock held, so an event the
// client delivers from inside such a call finds it free.
template <typename Change>
void applyEvent(PluginState& p, Change&& change, Accept accept = Accept::WhileAccepting) noexcept {
    // The result decides whether the thread is told: a change that reports false leaves it alone.
    // Telling comes after changeModel has returned, never from inside the change.
    if (changeModel(p.model, accept, std::forward<Change>(change)))
        tellThread(p.wake);
}

// Bytes before the terminator, at most `bound` (then it may have none).
std::size_t boundedLength(const char* text, std::size_t bound) {
    std::size_t length = 0;
    // A null text counts as length 0, so callers need no check of their own. The bound is tested
    // before the byte is read: with a bound of 4, "abcdef" gives 4 without touching the fifth
    // byte, and "ab" gives 2.
    while (text && length < bound && text[length] != '\0')
        ++length;
    return length;
}

}  // namespace

void connectStatusChanged(PluginState& p, uint64 handler, int newStatus) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteConnectStatus(m, handler, newStatus); });
}

void currentConnectionChanged(PluginState& p, uint64 handler) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteTabSwitch(m, handler); });
}

void talkStatusChanged(PluginState& p, uint64 handler, int status, anyID clientId, bool whisper) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteTalkStatus(m, handler, status, clientId, whisper); });
}

void clientMoved(PluginState& p, uint64 handler, anyID clientId, uint64 newChannel) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteClientMove(m, handler, clientId, newChannel); });
}

void clientKicked(PluginState& p, uint64 handler, anyID clientId, uint64 newChannel, const char* kickerName,
                  const char* reason, const char* suffix) noexcept {
    Posting posting;
    try {
        // Leaving the server, the user's connection ends too.
        posting = makePosting(kickerName, reason, suffix, newChannel == 0 ? handler : 0);
    } catch (...) {
        // A kick is also a move, so it is not given up when its text can't be built: an empty
        // posting goes on, and noteKick still learns the client and its new channel.
        posting = Posting{};
    }
    // Nothing here compares clientId with the user's own, so a posting is built for every kick and
    // noteKick gets both. The move empties the local posting, so the change must not run twice.
    applyEvent(p, [&](Model& m, Released& released) {
        noteKick(m, handler, clientId, newChannel, std::move(posting), released);
    });
}

void channelsChanged(PluginState& p, uint64 handler) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteChannelsChanged(m, handler); });
}

void clientRenamed(PluginState& p, uint64 handler, anyID clientId) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteRename(m, handler, clientId); });
}

void clientUpdated(PluginState& p, uint64 handler) noexcept {
    applyEvent(p, [&](Model& m, Released&) { noteClientUpdate(m, handler); });
}

// The client registers the ID once after loading, before start-up, so it is
// kept whether events are accepted or not.
void registerPluginId(PluginState& p, const char* id) noexcept {
    // Zero-filled, and at most size minus one bytes are copied in, so the last byte stays a
    // terminator even when a long ID is cut.
    std::array<char, host::PLUGIN_ID_BUFFER> copy{};
    const std::size_t length = boundedLength(id, copy.size() - 1);
    // Skips memcpy for a null id, which it may not be given even for zero bytes. The zeroed array
    // is stored all the same.
    if (length > 0)
        std::memcpy(copy.data(), id, length);
    applyEvent(
        p, [&](Model& m, Released&) { notePluginId(m, copy); }, Accept::Always);
}

void serverAnswered(PluginState& p, uint64 handler, const char* errorMessage, unsigned int error,
                    const char* returnCode) noexcept {
    // A length equal to the bound means no terminator was found in that many bytes. Were the bound
    // 64, a code of 63 bytes would pass and a longer one would be left alone.
    const std::size_t codeLength = boundedLength(returnCode, host::RETURN_CODE_BUFFER);
    // Requests of others, and those sent without a code, are none of ours.
    if (codeLength == 0 || codeLength == host::RETURN_CODE_BUFFER)
        return;
    // Stays empty when the request succeeded; the answer still goes on to noteServerAnswer.
    Refusal refusal;
    if (error != host::ERROR_OK) {
        try {
            // Which request the code belongs to is not known yet, so both forms are made: a row
            // cut for the list and a message of the plugin's own.
            refusal.reason = std::make_shared<const std::string>(rowText(errorMessage, MESSAGE_LINE_COLUMNS));
            refusal.message = makeOwnPosting(ERROR_SENDER, errorMessage);
        } catch (...) {
            return;
        }
    }
    // The code is not copied: noteServerAnswer reads it through the client's pointer, with the
    // length found above.
    applyEvent(p, [&](Model& m, Released& released) {
        noteServerAnswer(m, handler, returnCode, codeLength, refusal, released);
    });
}

void messageArrived(PluginState& p, const char* sender, const char* text, const char* suffix) noexcept {
    try {
        Posting posting = makePosting(sender, text, suffix);
        applyEvent(p, [&](Model& m, Released& released) { noteMessage(m, std::move(posting), released); });
    } catch (...) {
    }
}

void chatMessageArrived(PluginState& p, uint64 handler, anyID fromId, const char* sender, const char* text,
                        const char* suffix) noexcept {
    try {
        Posting posting = makePosting(sender, text, suffix);
        applyEvent(p, [&](Model& m, Released& released) {
            noteChatMessage(m, handler, fromId, std::move(posting), released);
        });
    } catch (...) {
    }
}

void textMessageArrived(PluginState& p, uint64 handler, anyID targetMode, anyID fromId, const char* sender,
                        const char* text) noexcept {
    try {
        Posting posting = makePosting(sender, text, textMessageSuffix(targetMode));
        const MessageKind kind = textMessageKind(targetMode);
        // The choice is asked inside the change because it depends on the model. By then the
        // posting exists, so an unwanted one is handed to dropPosting along with `released`.
        applyEvent(p, [&](Model& m, Released& released) {
            if (messageWanted(m, kind, handler))
                noteChatMessage(m, handler, fromId, std::move(posting), released);
            else
                dropPosting(released, std::move(posting));
        });
    } catch (...) {
    }
}

void pokeArrived(PluginState& p, uint64 handler, const char* sender, const char* text) noexcept {
    try {
        Posting posting = makePosting(sender, text, POKE_SUFFIX);
        applyEvent(p, [&](Model& m, Released& released) {
            if (messageWanted(m, MessageKind::Poke, handler))
                noteMessage(m, std::move(posting), released);
            else
                dropPosting(released, std::move(posting));
        });
    } catch (...) {
    }
}

void selfVariableChanged(PluginState& p, int flag) noexcept {
    // Tested before the frame, so a flag that shows nothing neither enters the model nor tells the
    // thread.
    if (selfVariableShown(flag))
        applyEvent(p, [&](Model& m, Released&) { noteSelfVariable(m); });
}

void hotkeyPressed(PluginState& p, const char* keyword) noexcept {
    const std::optional<Hotkey> hotkey = hotkeyNamed(keyword);
    if (hotkey)
        applyEvent(p, [&](Model& m, Released&) { noteHotkey(m, *hotkey); });
}

void showOwnMessage(PluginState& p, const char* sender, const char* text) noexcept {
    try {
        // Only makeOwnPosting sets this apart from messageArrived. Both end in noteMessage, so
        // what keeps the text out of the log travels in the posting.
        Posting posting = makeOwnPosting(sender, text);
        applyEvent(p, [&](Model& m, Released& released) { noteMessage(m, std::move(posting), released); });
    } catch (...) {
    }
}
