#include "fuzz_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "lcd/lcd_api.h"
#include "lcd/lcd_binding.h"
#include "messages/message_log.h"
#include "plugin/plugin_thread.h"
#include "support/module.h"
#include "ui/ui_state.h"

namespace fuzz {

namespace {

// Bytes at or above this pick any value of the type instead of a near one.
constexpr std::uint8_t ANY_VALUE = 240;

// A display name this long fills the plugin's buffer with room to spare.
constexpr std::size_t MAX_NAME = 1024;
// Far more channels and clients than a page shows.
constexpr std::size_t MAX_LIST = 1000;

const standin::Display& display() {
    static const standin::Display* instance = new standin::Display(standin::Variant::Full);
    return *instance;
}

void* displayModule() {
    static void* module = standin::loadModule(standin::Display::path(standin::Variant::Full));
    return module;
}

const int MEMBERS[] = {
    host::freeMemory,
    host::requestClientMove,
    host::getClientID,
    host::getClientSelfVariableAsInt,
    host::setClientSelfVariableAsInt,
    host::getChannelOfClient,
    host::getChannelVariableAsString,
    host::getChannelList,
    host::getChannelClientList,
    host::getConnectionStatus,
    host::getCurrentServerConnectionHandlerID,
    host::getClientDisplayName,
};

const int BUTTONS[] = {
    lcd::BUTTON_OK,   lcd::BUTTON_LEFT, lcd::BUTTON_RIGHT, lcd::BUTTON_CANCEL,
    lcd::BUTTON_MENU, lcd::BUTTON_UP,   lcd::BUTTON_DOWN,
};

template <typename T, std::size_t N>
T pick(Input& in, const T (&values)[N]) {
    return values[takeByte(in) % N];
}

// The kind tags as the client's users know them, written out here rather than
// taken from the plugin so that the log check does not restate it.
std::string expectedSuffix(anyID targetMode) {
    switch (targetMode) {
        case 1:
            return " - Private";
        case 2:
            return " - Channel";
        case 3:
            return " - Server";
        case 4:
            return " - Max";
        default:
            return "";
    }
}

// What the client's pointer shows of a text: up to its first zero byte.
std::string asClientText(const std::string& text) {
    return std::string(text.c_str());
}

enum Op : std::uint8_t {
    ADD_CONNECTION,
    SET_STATUS,
    SET_CURRENT,
    ADD_CHANNEL,
    ADD_CHANNELS,
    ADD_CLIENT,
    ADD_CLIENTS,
    MOVE_CLIENT,
    REMOVE,
    RENAME,
    SET_OWN_ID,
    UNTERMINATED_NAMES,
    FAIL_MEMBER,
    FAIL_CALL,
    SET_SELF_VARIABLE,
    STATUS_EVENT,
    TAB_EVENT,
    TALK_EVENT,
    TEXT_EVENT,
    POKE_EVENT,
    MOVE_EVENT,
    PRESS,
    DRAIN,
    PASS,
    PAUSE_RESULT,
    SCREEN,
    OP_COUNT,
};

}  // namespace

bool exhausted(const Input& in) {
    return in.at >= in.size;
}

std::uint8_t takeByte(Input& in) {
    return exhausted(in) ? 0 : in.data[in.at++];
}

std::uint16_t takeU16(Input& in) {
    const std::uint16_t low = takeByte(in);
    return static_cast<std::uint16_t>(low | (takeByte(in) << 8));
}

std::uint32_t takeU32(Input& in) {
    const std::uint32_t low = takeU16(in);
    return low | (static_cast<std::uint32_t>(takeU16(in)) << 16);
}

std::uint64_t takeU64(Input& in) {
    const std::uint64_t low = takeU32(in);
    return low | (static_cast<std::uint64_t>(takeU32(in)) << 32);
}

uint64 takeHandler(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? b % 4 : takeU64(in);
}

anyID takeClientId(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? static_cast<anyID>(b % 12) : takeU16(in);
}

uint64 takeChannelId(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? 10 + b % 16 : takeU64(in);
}

int takeStatus(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? b % 6 : static_cast<int>(takeU32(in));
}

std::string takeText(Input& in, std::size_t maxBytes) {
    const std::uint8_t mode = takeByte(in);
    if (mode % 2 == 0) {
        // The bytes themselves, as many as the length asks and the input has.
        const std::size_t length = std::min<std::size_t>(takeU16(in), maxBytes);
        const std::size_t available = std::min(length, in.size - std::min(in.at, in.size));
        std::string text(reinterpret_cast<const char*>(in.data + in.at), available);
        in.at += available;
        return text;
    }
    const std::size_t patternLength = 1 + takeByte(in) % 16;
    std::string pattern;
    for (std::size_t i = 0; i < patternLength; ++i)
        pattern += static_cast<char>(takeByte(in));
    const std::size_t length = std::min<std::size_t>(std::size_t{takeU16(in)} + 1, maxBytes);
    // Doubling what is there, so a 64 KiB text takes a dozen copies.
    std::string text = pattern;
    while (text.size() < length)
        text.append(text, 0, std::min(text.size(), length - text.size()));
    text.resize(length);
    return text;
}

bool loadStandins() {
    if (!display().loaded() || displayModule() == nullptr) {
        std::fprintf(stderr, "cannot load the display stand-in: %s\n", display().error().c_str());
        return false;
    }
    return true;
}

void resetStandins() {
    display().reset();
    clientstandin::reset();
}

void resetLogs() {
    display().reset();
    clientstandin::clearCalls();
}

std::unique_ptr<Plugin> freshPlugin(const bool& pauseResult) {
    auto p = std::make_unique<Plugin>();
    p->host = clientstandin::functionTable();
    bindLcdEntryPoints(p->lcd, displayModule());
    Plugin* record = p.get();
    p->pause = [record, &pauseResult](std::chrono::milliseconds) {
        drainQueue(*record);
        return pauseResult;
    };
    std::lock_guard<QueueLock> queue(p->queue.mutex);
    p->queue.accepting = true;
    return p;
}

void drainQueue(Plugin& p) {
    drainEvents(p);
}

std::optional<Event> textMessageEvent(uint64, anyID targetMode, const char* fromName, const char* message,
                                      int ffIgnored) {
    if (ffIgnored)
        return std::nullopt;
    return messageEvent(fromName, message, textMessageSuffix(targetMode));
}

std::optional<Event> pokeEvent(uint64, const char* pokerName, const char* message, int ffIgnored) {
    if (ffIgnored)
        return std::nullopt;
    return messageEvent(pokerName, message, POKE_SUFFIX);
}

Event statusEvent(uint64 handler, int newStatus) {
    Event event{EventKind::ConnectStatusChange};
    event.handler = handler;
    event.status = newStatus;
    return event;
}

Event tabEvent(uint64 handler) {
    return Event{EventKind::CurrentConnectionChange, handler};
}

Event talkEvent(uint64 handler, int status, anyID clientId) {
    Event event{EventKind::TalkStatusChange};
    event.handler = handler;
    event.status = status;
    event.clientId = clientId;
    return event;
}

Event moveEvent(uint64 handler) {
    Event event{EventKind::ClientMove};
    event.handler = handler;
    return event;
}

Step takeStep(Input& in, bool lastingFailuresOnly) {
    Step step;
    step.kind = StepKind::Model;
    const std::uint8_t op = takeByte(in) % OP_COUNT;
    switch (op) {
        case ADD_CONNECTION: {
            const uint64 handler = takeHandler(in);
            const int status = takeStatus(in);
            clientstandin::addConnection(handler, status, takeClientId(in));
            break;
        }
        case SET_STATUS: {
            const uint64 handler = takeHandler(in);
            clientstandin::setConnectionStatus(handler, takeStatus(in));
            break;
        }
        case SET_CURRENT:
            clientstandin::setCurrentHandler(takeHandler(in));
            break;
        case ADD_CHANNEL: {
            const uint64 handler = takeHandler(in);
            const uint64 channel = takeChannelId(in);
            clientstandin::addChannel(handler, channel, takeText(in, MAX_NAME));
            break;
        }
        case ADD_CHANNELS: {
            const uint64 handler = takeHandler(in);
            const std::size_t count = takeU16(in) % MAX_LIST;
            clientstandin::addChannels(handler, count, takeChannelId(in));
            break;
        }
        case ADD_CLIENT: {
            const uint64 handler = takeHandler(in);
            const anyID client = takeClientId(in);
            const std::string name = takeText(in, MAX_NAME);
            clientstandin::addClient(handler, client, name, takeChannelId(in));
            break;
        }
        case ADD_CLIENTS: {
            const uint64 handler = takeHandler(in);
            const uint64 channel = takeChannelId(in);
            const std::size_t count = takeU16(in) % MAX_LIST;
            clientstandin::addClients(handler, channel, count, takeClientId(in));
            break;
        }
        case MOVE_CLIENT: {
            const uint64 handler = takeHandler(in);
            const anyID client = takeClientId(in);
            clientstandin::moveClient(handler, client, takeChannelId(in));
            break;
        }
        case REMOVE: {
            const std::uint8_t what = takeByte(in) % 3;
            const uint64 handler = takeHandler(in);
            if (what == 0)
                clientstandin::removeClient(handler, takeClientId(in));
            else if (what == 1)
                clientstandin::removeChannel(handler, takeChannelId(in));
            else
                clientstandin::removeConnection(handler);
            break;
        }
        case RENAME: {
            const bool channel = takeByte(in) % 2 == 0;
            const uint64 handler = takeHandler(in);
            if (channel) {
                const uint64 id = takeChannelId(in);
                clientstandin::renameChannel(handler, id, takeText(in, MAX_NAME));
            } else {
                const anyID id = takeClientId(in);
                clientstandin::renameClient(handler, id, takeText(in, MAX_NAME));
            }
            break;
        }
        case SET_OWN_ID: {
            const uint64 handler = takeHandler(in);
            clientstandin::setOwnClientId(handler, takeClientId(in));
            break;
        }
        case UNTERMINATED_NAMES:
            clientstandin::setUnterminatedNames(takeByte(in) % 2 == 1);
            break;
        case FAIL_MEMBER: {
            const int member = pick(in, MEMBERS);
            const unsigned int error = takeByte(in) < ANY_VALUE ? clientstandin::ERROR_INJECTED : takeU32(in);
            int times = static_cast<int>(takeByte(in) % 6) - 1;
            if (lastingFailuresOnly && times > 0)
                times = -1;
            clientstandin::failMember(member, error == 0 ? clientstandin::ERROR_INJECTED : error, times);
            break;
        }
        case FAIL_CALL: {
            const std::size_t k = 1 + takeByte(in) % 64;
            if (!lastingFailuresOnly)
                clientstandin::failCall(k);
            break;
        }
        case SET_SELF_VARIABLE: {
            const uint64 handler = takeHandler(in);
            const std::size_t flag =
                takeByte(in) % 2 == 0 ? host::CLIENT_INPUT_MUTED : host::CLIENT_OUTPUT_MUTED;
            clientstandin::setSelfVariable(handler, flag, static_cast<int>(takeU32(in)));
            break;
        }
        case STATUS_EVENT: {
            const uint64 handler = takeHandler(in);
            step.kind = StepKind::Event;
            step.event = statusEvent(handler, takeStatus(in));
            break;
        }
        case TAB_EVENT:
            step.kind = StepKind::Event;
            step.event = tabEvent(takeHandler(in));
            break;
        case TALK_EVENT: {
            const uint64 handler = takeHandler(in);
            const std::uint8_t b = takeByte(in);
            const int status = b < ANY_VALUE ? b % 3 : static_cast<int>(takeU32(in));
            step.kind = StepKind::Event;
            step.event = talkEvent(handler, status, takeClientId(in));
            break;
        }
        case TEXT_EVENT:
        case POKE_EVENT: {
            const bool poke = op == POKE_EVENT;
            const uint64 handler = takeHandler(in);
            const std::uint8_t mode = takeByte(in);
            const anyID targetMode = mode < ANY_VALUE ? static_cast<anyID>(mode % 6) : takeU16(in);
            const std::string sender = asClientText(takeText(in, MAX_NAME));
            const std::string text = asClientText(takeText(in, MAX_TEXT));
            // Mostly delivered; a non-zero flag of any value means ignored.
            const int ffIgnored = takeByte(in) < ANY_VALUE ? 0 : static_cast<int>(takeU32(in));
            step.kind = StepKind::Event;
            step.event = poke
                             ? pokeEvent(handler, sender.c_str(), text.c_str(), ffIgnored)
                             : textMessageEvent(handler, targetMode, sender.c_str(), text.c_str(), ffIgnored);
            if (!ffIgnored)
                step.sent = SentMessage{sender, text, poke ? " - POKED" : expectedSuffix(targetMode)};
            break;
        }
        case MOVE_EVENT:
            step.kind = StepKind::Event;
            step.event = moveEvent(takeHandler(in));
            break;
        case PRESS: {
            const std::uint8_t b = takeByte(in);
            const int mask = b < ANY_VALUE ? BUTTONS[b % 7] : static_cast<int>(takeU32(in));
            display().press(mask, 1 + takeByte(in) % 3);
            step.kind = StepKind::Button;
            break;
        }
        case DRAIN:
            step.kind = StepKind::Drain;
            break;
        case PASS:
            step.kind = StepKind::Pass;
            break;
        case PAUSE_RESULT:
            step.kind = StepKind::Pause;
            break;
        case SCREEN:
            step.kind = StepKind::Screen;
            step.screen = takeByte(in) % 7;
            step.selector = static_cast<std::int8_t>(takeByte(in));
            break;
        default:
            step.kind = StepKind::Other;
            break;
    }
    return step;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "\n== check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void checkClientMemory() {
    const std::string problems = clientstandin::accountingProblems();
    if (!problems.empty())
        fail("client memory: " + problems);
}

void checkLinesWritten() {
    for (const standin::Call& call : display().calls(false)) {
        if (call.kind == standin::CallKind::SetText && (call.arg < 0 || call.arg >= lcd::LINE_COUNT))
            fail("text written on line " + std::to_string(call.arg));
    }
}

namespace {}  // namespace

std::string describeKept(const KeptText& kept) {
    std::string text = std::to_string(kept.lines) + " lines";
    for (std::size_t line = 0; line < kept.lines; ++line) {
        if (const auto shown = keptLine(kept, line))
            text += "|" + std::to_string(line) + ":" + std::string(*shown);
    }
    return text;
}

void checkLog(const Plugin& p, const std::vector<SentMessage>& sent) {
    for (int i = 0; i < LOG_ENTRIES; ++i) {
        const LogEntry& entry = logEntry(p.log, i);
        // Entry LOG_ENTRIES - 1 is the newest message sent.
        const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(sent.size()) - LOG_ENTRIES + i;
        auto where = [&] {
            return "log entry " + std::to_string(i) + " of " + std::to_string(sent.size()) + " sent";
        };
        if (index < 0) {
            if (!entry.sender.empty() || describeKept(entry.text) != describeKept(KeptText{}) ||
                !std::string(entry.suffix).empty())
                fail(where() + " is not empty");
            continue;
        }
        const SentMessage& message = sent[static_cast<std::size_t>(index)];
        if (std::string(entry.suffix) != message.suffix)
            fail(where() + ": suffix '" + std::string(entry.suffix) + "', sent '" + message.suffix + "'");
        // The log keeps the sender's start and the text's first lines.
        if (entry.sender != keepSender(message.sender.c_str()))
            fail(where() + ": sender differs from the one sent");
        if (describeKept(entry.text) != describeKept(keepFirstLines(keepText(message.text))))
            fail(where() + ": text differs from the one sent");
    }
}

}  // namespace fuzz
