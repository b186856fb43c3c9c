#include "fuzz_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "client/client_standin.h"
#include "display/display_control.h"
#include "input/buttons.h"
#include "input/requests.h"
#include "lcd/lcd_api.h"
#include "lcd/lcd_binding.h"
#include "loader/module.h"
#include "messages/message_log.h"
#include "model/settle.h"
#include "plugin/button_pass.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "view/render.h"

namespace fuzz {

namespace {

// Bytes at or above this pick any value of the type instead of a near one.
constexpr std::uint8_t ANY_VALUE = 240;
// Bytes from this up to ANY_VALUE pick one of many connections.
constexpr std::uint8_t MANY_HANDLERS = 200;
// More connections than the model keeps, and fewer.
constexpr std::uint64_t HANDLERS_BEYOND_KEPT = CONNECTIONS_KEPT + 36;
// takeHandler takes a remainder by this less 4, so CONNECTIONS_KEPT has to stay above 28: at 28
// the divisor would be zero.
constexpr std::uint64_t HANDLERS_WITHIN_KEPT = CONNECTIONS_KEPT - 24;

// A display name this long fills the plugin's buffer with room to spare.
constexpr std::size_t MAX_NAME = 1024;
// Far more channels and clients than a page shows.
constexpr std::size_t MAX_LIST = 1000;
// A step starts up to this many talkers, past the bound the model keeps.
constexpr std::size_t MAX_TALKERS = TALKERS_KEPT + 256;
// The longest message text an input makes.
constexpr std::size_t MAX_TEXT = 64 * 1024;
// Bytes at or above this pick a large count (a long text, a long list, a run
// of talkers) instead of a small one. A large one costs its input a hundred
// small ones and more, so it comes one time in eight: often enough to be
// tried everywhere, seldom enough to leave time for everything else.
constexpr std::uint8_t LARGE_COUNT = 224;
// Small counts: two pages of rows, a run of talkers far inside the bound, a
// text past what a message keeps of it.
constexpr std::size_t SMALL_LIST = 16;
constexpr std::size_t SMALL_TALKERS = 16;
constexpr std::size_t SMALL_TEXT = 4096;

// Made at the first call and never deleted, so no destructor runs while the process exits. The
// reference is const, yet reset, press and setConnected work through it.
const standin::Display& display() {
    static const standin::Display* instance = new standin::Display(standin::Variant::Full);
    return *instance;
}

// The path is that of the same variant display() makes. The result is kept whatever it is, so a
// load that failed stays null and is not tried again.
void* displayModule() {
    static void* module = standin::loadModule(standin::Display::path(standin::Variant::Full));
    return module;
}

// The one record every run uses: made once, bound once (loadStandins).
PluginState& record() {
    // Never deleted, and always at the same address: renew rebuilds the object in place, so
    // pointers and references to it outlast a run.
    static PluginState* const instance = new PluginState;
    return *instance;
}

// The record as made, bound as it was: nothing of the run before it stays,
// whatever fields the record grows, and the display's entry points need no
// second look-up.
void renew(PluginState& p) {
    // Copied out first because the binding lives inside the record about to be destroyed. The
    // model's lock goes with the record too, so nobody may hold it here.
    const LcdBinding lcd = p.display.lcd;
    p.~PluginState();
    new (&p) PluginState;
    p.host = clientstandin::functionTable();
    p.display.lcd = lcd;
}

// A byte picks by its remainder, so with 14 entries the byte 16 means entry 2, getClientID. Adding
// or moving an entry changes what stored inputs do.
const int MEMBERS[] = {
    host::freeMemory,
    host::requestClientMove,
    host::getClientID,
    host::getClientSelfVariableAsInt,
    host::setClientSelfVariableAsInt,
    host::getChannelOfClient,
    host::getChannelVariableAsUInt64,
    host::getChannelVariableAsString,
    host::getChannelList,
    host::getChannelClientList,
    host::getParentChannelOfChannel,
    host::getConnectionStatus,
    host::getCurrentServerConnectionHandlerID,
    host::getClientDisplayName,
};

// The array's length comes from its type, so a table can grow without a count to keep in step; one
// byte reaches its first 256 entries at most.
template <typename T, std::size_t N>
T pick(Input& in, const T (&values)[N]) {
    return values[takeByte(in) % N];
}

// The low half is read in a statement of its own, because the operands of | may be evaluated in
// either order and the bytes would then swap places. Bytes 01 02 03 04 give 0x04030201.
std::uint32_t takeU32(Input& in) {
    const std::uint32_t low = takeU16(in);
    return low | (static_cast<std::uint32_t>(takeU16(in)) << 16);
}

// The high half is widened before the shift: shifting a 32-bit value by 32 is undefined.
std::uint64_t takeU64(Input& in) {
    const std::uint64_t low = takeU32(in);
    return low | (static_cast<std::uint64_t>(takeU32(in)) << 32);
}

// Bytes below 200 give connections 0 to 3, so that most steps meet on the same few: 7 gives 3.
// With Handlers::Kept each byte from 200 up stays below HANDLERS_WITHIN_KEPT. With Handlers::Any
// those from 240 up read eight bytes more, so one input may decode differently for the two.
uint64 takeHandler(Input& in, Handlers handlers) {
    const std::uint8_t b = takeByte(in);
    if (b < MANY_HANDLERS)
        return b % 4;
    if (handlers == Handlers::Kept)
        return 4 + b % (HANDLERS_WITHIN_KEPT - 4);
    return b < ANY_VALUE ? 4 + b % (HANDLERS_BEYOND_KEPT - 4) : takeU64(in);
}

// Mostly 0 to 11, few enough for later steps to name a client an earlier one added: 25 gives 1.
anyID takeClientId(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? static_cast<anyID>(b % 12) : takeU16(in);
}

// Mostly 10 to 25. Channel 0 comes only from the full-range read, and an input that has run out
// gives 10.
uint64 takeChannelId(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? 10 + b % 16 : takeU64(in);
}

// Mostly 0 to 5; the full range includes negative numbers.
int takeStatus(Input& in) {
    const std::uint8_t b = takeByte(in);
    return b < ANY_VALUE ? b % 6 : static_cast<int>(takeU32(in));
}

// Up to `small` mostly, one time in eight up to `most`.
std::size_t takeCount(Input& in, std::size_t small, std::size_t most) {
    // 224 to 255 are 32 of the 256 bytes, the one time in eight.
    const bool large = takeByte(in) >= LARGE_COUNT;
    // The + 1 makes the bound itself reachable and keeps the divisor from being zero. The smaller
    // of the two bounds is taken so that a small count never passes `most`: a name's limit lies
    // below SMALL_TEXT.
    return takeU16(in) % ((large ? most : std::min(small, most)) + 1);
}

// Up to maxBytes: the bytes themselves, or a short pattern repeated, so that
// long texts need no long input. May hold zero bytes; the client's texts end
// at the first, as the plugin reads them.
std::string takeText(Input& in, std::size_t maxBytes) {
    const std::uint8_t mode = takeByte(in);
    // An even mode copies bytes straight from the input, at most 255 of them as the length is a
    // single byte.
    if (mode % 2 == 0) {
        const std::size_t length = std::min<std::size_t>(takeByte(in), maxBytes);
        // Near the end the text is cut short, not filled up with zeros: a length of 10 with three
        // bytes left gives three.
        const std::size_t available = std::min(length, in.size - std::min(in.at, in.size));
        std::string text(reinterpret_cast<const char*>(in.data + in.at), available);
        in.at += available;
        return text;
    }
    // At least one byte, since the doubling below would never end on an empty pattern.
    const std::size_t patternLength = 1 + takeByte(in) % 16;
    std::string pattern;
    for (std::size_t i = 0; i < patternLength; ++i)
        pattern += static_cast<char>(takeByte(in));
    // The 1 is taken off the bound and added back, so the text is never empty and still reaches
    // maxBytes. For 64 KiB the 16-bit count runs from 0 to 65535, the length from 1 to 65536.
    const std::size_t length = 1 + takeCount(in, SMALL_TEXT, maxBytes - 1);
    // Doubling what is there, so a 64 KiB text takes a dozen copies.
    std::string text = pattern;
    // The last copy is cut to what is missing: a pattern of 3 bytes and a length of 20 grow as 3,
    // 6, 12, 20.
    while (text.size() < length)
        text.append(text, 0, std::min(text.size(), length - text.size()));
    // Needed when the pattern is longer than the length asked for, as the loop then never runs.
    text.resize(length);
    return text;
}

// Rests on the order of Op: the client model's steps come first and SetSelfVariable is the last of
// them. A new one has to go before it, or perform will not hand it to performOnClient.
bool isClientModel(Op op) {
    return op <= Op::SetSelfVariable;
}

// Fills only what step.op uses, so op must be set before the call. The order of the reads is the
// input's format: swapping two of them, or adding one, gives stored inputs another meaning.
void takeFields(Input& in, Handlers handlers, Step& step) {
    switch (step.op) {
        case Op::AddConnection:
            step.handler = takeHandler(in, handlers);
            step.status = takeStatus(in);
            step.client = takeClientId(in);
            break;
        case Op::SetStatus:
        case Op::StatusEvent:
            step.handler = takeHandler(in, handlers);
            step.status = takeStatus(in);
            break;
        case Op::SetCurrent:
        case Op::RemoveConnection:
        case Op::TabEvent:
        case Op::MoveEvent:
            step.handler = takeHandler(in, handlers);
            break;
        case Op::AddChannel:
        case Op::RenameChannel:
            step.handler = takeHandler(in, handlers);
            step.channel = takeChannelId(in);
            step.name = takeText(in, MAX_NAME);
            break;
        case Op::AddChannels:
            step.handler = takeHandler(in, handlers);
            step.count = takeCount(in, SMALL_LIST, MAX_LIST);
            step.channel = takeChannelId(in);
            break;
        case Op::AddClient:
            step.handler = takeHandler(in, handlers);
            step.client = takeClientId(in);
            step.name = takeText(in, MAX_NAME);
            step.channel = takeChannelId(in);
            break;
        case Op::AddClients:
            step.handler = takeHandler(in, handlers);
            step.channel = takeChannelId(in);
            step.count = takeCount(in, SMALL_LIST, MAX_LIST);
            step.client = takeClientId(in);
            break;
        case Op::MoveClient:
            step.handler = takeHandler(in, handlers);
            step.client = takeClientId(in);
            step.channel = takeChannelId(in);
            break;
        case Op::RemoveClient:
        case Op::SetOwnId:
            step.handler = takeHandler(in, handlers);
            step.client = takeClientId(in);
            break;
        case Op::RemoveChannel:
            step.handler = takeHandler(in, handlers);
            step.channel = takeChannelId(in);
            break;
        case Op::RenameClient:
            step.handler = takeHandler(in, handlers);
            step.client = takeClientId(in);
            step.name = takeText(in, MAX_NAME);
            break;
        case Op::SetSelfVariable:
            step.handler = takeHandler(in, handlers);
            // The flag is one of two, but the value may be any int, not just 0 or 1.
            step.flag = takeByte(in) % 2 == 0 ? host::CLIENT_INPUT_MUTED : host::CLIENT_OUTPUT_MUTED;
            step.value = static_cast<int>(takeU32(in));
            break;
        case Op::UnterminatedNames:
        case Op::DisplayConnected:
        case Op::PauseResult:
        case Op::Refresh:
            step.on = takeByte(in) % 2 == 1;
            break;
        case Op::FailMember: {
            step.member = pick(in, MEMBERS);
            // A full-range read may give ERROR_OK, which would be a failure that reports success,
            // so that value is replaced.
            step.error = takeByte(in) < ANY_VALUE ? clientstandin::ERROR_INJECTED : takeU32(in);
            if (step.error == host::ERROR_OK)
                step.error = clientstandin::ERROR_INJECTED;
            // -1: for good; 0: cleared; else that many calls.
            step.times = static_cast<int>(takeByte(in) % 6) - 1;
            break;
        }
        case Op::FailCall:
            // 1 to 64, never 0, which is what fixAnswers passes to call the failure off.
            step.count = 1 + takeByte(in) % 64;
            break;
        case Op::ChangeAfterCall: {
            step.member = pick(in, MEMBERS);
            auto change = std::make_shared<Step>();
            // Only the client model's steps can come out of this remainder. So the nested step
            // never holds a change of its own, the recursion ends after one level, and
            // performOnClient can carry out whatever was drawn.
            change->op = static_cast<Op>(takeByte(in) % (static_cast<int>(Op::SetSelfVariable) + 1));
            takeFields(in, handlers, *change);
            step.change = std::move(change);
            break;
        }
        case Op::CallDelay:
            step.value = takeByte(in) % 2;
            break;
        case Op::TalkEvent: {
            step.handler = takeHandler(in, handlers);
            const std::uint8_t b = takeByte(in);
            step.status = b < ANY_VALUE ? b % 3 : static_cast<int>(takeU32(in));
            step.client = takeClientId(in);
            break;
        }
        case Op::TalkEvents:
            step.handler = takeHandler(in, handlers);
            // Only the first id is read; perform counts upwards from it.
            step.client = takeU16(in);
            step.count = takeCount(in, SMALL_TALKERS, MAX_TALKERS);
            break;
        case Op::MessageEvent: {
            // One message in four is a poke. The value below is read all the same, so both kinds
            // take their bytes in the same order.
            step.on = takeByte(in) % 4 == 0;
            const std::uint8_t mode = takeByte(in);
            step.value = mode < ANY_VALUE ? mode % 6 : takeU16(in);
            step.name = takeText(in, MAX_NAME);
            step.text = takeText(in, MAX_TEXT);
            break;
        }
        case Op::Press:
        case Op::Act: {
            const std::uint8_t b = takeByte(in);
            // Mostly the mask of a button the plugin looks at, otherwise any bit pattern, which
            // may hold several buttons at once or none that is bound.
            step.value =
                b < ANY_VALUE ? BUTTON_BINDINGS[b % BUTTONS_LOOKED_AT].mask : static_cast<int>(takeU32(in));
            step.count = 1 + takeByte(in) % 3;
            break;
        }
        // These need nothing beyond their op byte. Count is listed for the compiler's sake;
        // takeProgram's remainder never yields it.
        case Op::Pass:
        case Op::CheckRender:
        case Op::Count:
            break;
    }
}

// Changes the client's side alone. Telling the plugin of a tab switch is left to the two callers,
// perform and the change it registers, which both do so after SetCurrent.
void performOnClient(const Step& step) {
    switch (step.op) {
        case Op::AddConnection:
            clientstandin::addConnection(step.handler, step.status, step.client);
            break;
        case Op::SetStatus:
            clientstandin::setConnectionStatus(step.handler, step.status);
            break;
        case Op::SetCurrent:
            clientstandin::setCurrentHandler(step.handler);
            break;
        case Op::AddChannel:
            clientstandin::addChannel(step.handler, step.channel, step.name);
            break;
        case Op::AddChannels:
            clientstandin::addChannels(step.handler, step.count, step.channel);
            break;
        case Op::AddClient:
            clientstandin::addClient(step.handler, step.client, step.name, step.channel);
            break;
        case Op::AddClients:
            clientstandin::addClients(step.handler, step.channel, step.count, step.client);
            break;
        case Op::MoveClient:
            clientstandin::moveClient(step.handler, step.client, step.channel);
            break;
        case Op::RemoveClient:
            clientstandin::removeClient(step.handler, step.client);
            break;
        case Op::RemoveChannel:
            clientstandin::removeChannel(step.handler, step.channel);
            break;
        case Op::RemoveConnection:
            clientstandin::removeConnection(step.handler);
            break;
        case Op::RenameChannel:
            clientstandin::renameChannel(step.handler, step.channel, step.name);
            break;
        case Op::RenameClient:
            clientstandin::renameClient(step.handler, step.client, step.name);
            break;
        case Op::SetOwnId:
            clientstandin::setOwnClientId(step.handler, step.client);
            break;
        case Op::SetSelfVariable:
            clientstandin::setSelfVariable(step.handler, step.flag, step.value);
            break;
        default:
            break;
    }
}

// What the client's pointer shows of a text: up to its first zero byte.
std::string asClientText(const std::string& text) {
    // The constructor from a C string stops at the first zero: the five bytes of ab, zero, cd
    // become ab.
    return std::string(text.c_str());
}

// The connection an event names is never the one forgotten to make room.
void checkRecorded(Run& run, uint64 handler) {
    // Connection 0 is exempt: steps may name it, but no record of it is asked for.
    if (handler == 0)
        return;
    std::lock_guard<ModelLock> hold(run.p->model.lock);
    if (!findConnection(run.p->model, handler))
        fail("no record of connection " + std::to_string(handler) + " after its event");
}

// Keeps a member at most once and lets the latest setting decide. A failure for three calls lists
// it; a later one for good, or a clearing, takes it off again, so fixAnswers will not undo a
// failure that is meant to last.
void remember(std::vector<int>& members, int member, bool transient) {
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
    if (transient)
        members.push_back(member);
}

std::string describe(const FrameLine& line) {
    return "'" + line.text + "' (" + std::to_string(line.colour.red) + "," +
           std::to_string(line.colour.green) + "," + std::to_string(line.colour.blue) + ")";
}

std::string describe(const Frame& frame) {
    std::string text = "  title: " + describe(frame.title) + "\n";
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        text += "  " + std::to_string(line) + ": " + describe(frame.lines[line]) + "\n";
    return text;
}

// A kept text's own lines, for comparing two of them.
std::string describeKept(const KeptText& kept) {
    // The line count and the numbers keep empty lines visible, so texts that differ only in those
    // do not compare equal.
    std::string text = std::to_string(kept.lines) + " lines";
    for (std::size_t line = 0; line < kept.lines; ++line)
        text += "|" + std::to_string(line) + ":" + std::string(ownLine(kept, line));
    return text;
}

// describe indexes this by the op's number, so the names must stand in the order of Op.
const char* const OP_NAMES[] = {
    "AddConnection",
    "SetStatus",
    "SetCurrent",
    "AddChannel",
    "AddChannels",
    "AddClient",
    "AddClients",
    "MoveClient",
    "RemoveClient",
    "RemoveChannel",
    "RemoveConnection",
    "RenameChannel",
    "RenameClient",
    "SetOwnId",
    "SetSelfVariable",
    "UnterminatedNames",
    "FailMember",
    "FailCall",
    "ChangeAfterCall",
    "CallDelay",
    "StatusEvent",
    "TabEvent",
    "TalkEvent",
    "TalkEvents",
    "MoveEvent",
    "MessageEvent",
    "Press",
    "Pass",
    "Act",
    "PauseResult",
    "DisplayConnected",
    "Refresh",
    "CheckRender",
};
// Stops the build when an op is added without a name. It compares only the counts; the order has
// to be kept by hand.
static_assert(sizeof OP_NAMES / sizeof OP_NAMES[0] == static_cast<std::size_t>(Op::Count));

// Not owned: the vector belongs to the target and must outlive every check that can fail. While it
// is null, fail prints its message alone.
const std::vector<Step>* listed = nullptr;

// Keeps a finding to one readable line: 24 bytes at most, then the full size when there was more.
// The cast to unsigned char keeps bytes from 0x80 up from counting as negative and being replaced
// like control characters.
std::string shortText(const std::string& text) {
    std::string shown = text.substr(0, 24);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = '.';
    }
    return "\"" + shown + (text.size() > 24 ? "...\" (" + std::to_string(text.size()) + " bytes)" : "\"");
}

}  // namespace

// The numeric fields are printed whether or not the op reads them, so an unused one shows its
// default. A nested change is described by the same function at the end of the line.
std::string describe(const Step& step) {
    std::string text = OP_NAMES[static_cast<std::size_t>(step.op)];
    text += " h=" + std::to_string(step.handler) + " ch=" + std::to_string(step.channel) +
            " cl=" + std::to_string(step.client) + " st=" + std::to_string(step.status) +
            " n=" + std::to_string(step.count) + " m=" + std::to_string(step.member) +
            " t=" + std::to_string(step.times) + " v=" + std::to_string(step.value) +
            " on=" + std::to_string(step.on);
    if (!step.name.empty())
        text += " name=" + shortText(step.name);
    if (!step.text.empty())
        text += " text=" + shortText(step.text);
    if (step.change)
        text += " then: " + describe(*step.change);
    return text;
}

bool exhausted(const Input& in) {
    return in.at >= in.size;
}

// The position stops at the size and never passes it, which takeText relies on when it works out
// what is left.
std::uint8_t takeByte(Input& in) {
    return exhausted(in) ? 0 : in.data[in.at++];
}

std::uint16_t takeU16(Input& in) {
    // Low byte first, in its own statement to fix the order of the two reads: 01 02 gives 0x0201.
    const std::uint16_t low = takeByte(in);
    return static_cast<std::uint16_t>(low | (takeByte(in) << 8));
}

// Another range that rests on the order of Op: events must stay together between StatusEvent and
// MessageEvent.
bool isEvent(Op op) {
    return op >= Op::StatusEvent && op <= Op::MessageEvent;
}

// Each round takes at least the op byte, so the loop ends, and an empty input gives an empty
// program. There are 33 ops, so the byte 40 means number 7, MoveClient. A new op shifts this for
// stored inputs.
std::vector<Step> takeProgram(Input& in, Handlers handlers) {
    std::vector<Step> program;
    while (!exhausted(in)) {
        Step step;
        step.op = static_cast<Op>(takeByte(in) % static_cast<int>(Op::Count));
        takeFields(in, handlers, step);
        program.push_back(std::move(step));
    }
    return program;
}

// Has to succeed before the first startRun: the binding is written into the record itself, and
// renew only carries over what it finds there.
bool loadStandins() {
    if (!display().loaded() || displayModule() == nullptr) {
        std::fprintf(stderr, "cannot load the display stand-in: %s\n", display().error().c_str());
        return false;
    }
    bindLcdEntryPoints(record().display.lcd, displayModule());
    return true;
}

void startRun(Run& run) {
    clientstandin::reset();
    // The targets never read the client's call log, and it would grow with
    // every call.
    clientstandin::setCallLogging(false);
    display().reset();
    run.sent.clear();
    run.countedFailures.clear();
    run.changes.clear();
    run.pauseResult = true;
    run.p = &record();
    PluginState& p = *run.p;
    renew(p);
    {
        // Set under the model's lock, which the block releases again before the first frame is
        // pushed.
        std::lock_guard<ModelLock> hold(p.model.lock);
        p.model.accepting = true;
    }
    // Start-up pushes the first frame whole, before any event.
    refreshDisplay(p, true);
}

// The record is left new and usable, not destroyed, so the next startRun can renew it once more.
// What the run noted in Run itself stays until then.
void endRun(Run& run) {
    renew(*run.p);
    clientstandin::reset();
    display().reset();
}

// Needs a run that startRun has prepared, as run.p is null before that.
void perform(Run& run, const Step& step) {
    PluginState& p = *run.p;
    if (isClientModel(step.op)) {
        // Apart from a tab switch the plugin is not told of these changes. It meets them when it
        // next asks the client, so its record can be behind the client's model, as the inputs are
        // meant to try.
        performOnClient(step);
        // The client tells of every tab switch, right after it made it.
        if (step.op == Op::SetCurrent)
            currentConnectionChanged(p, step.handler);
        return;
    }
    switch (step.op) {
        case Op::UnterminatedNames:
            clientstandin::setUnterminatedNames(step.on);
            break;
        case Op::FailMember:
            clientstandin::failMember(step.member, step.error, step.times);
            // Only a positive count runs out. -1 answers alike every time and 0 is no failure, so
            // neither has to be undone before a render is repeated.
            remember(run.countedFailures, step.member, step.times > 0);
            break;
        case Op::FailCall:
            clientstandin::failCall(step.count);
            break;
        case Op::ChangeAfterCall: {
            // The change may fire long after this step, so the callback holds its own share of it.
            // The record can be captured by reference because renew never moves it.
            std::shared_ptr<const Step> change = step.change;
            // Runs right after the plugin's next call to that member, so the client's model, and
            // even the current tab, can change while the plugin is still at work on the answer.
            clientstandin::changeAfterNextCall(step.member, [change, &p] {
                performOnClient(*change);
                if (change->op == Op::SetCurrent)
                    currentConnectionChanged(p, change->handler);
            });
            // Stays listed even once it has fired; fixAnswers empties the list.
            remember(run.changes, step.member, true);
            break;
        }
        case Op::CallDelay:
            clientstandin::setCallDelay(std::chrono::microseconds(step.value));
            break;
        case Op::StatusEvent:
            connectStatusChanged(p, step.handler, step.status);
            checkRecorded(run, step.handler);
            break;
        case Op::TabEvent:
            // As the client does it: the new tab is current before it tells.
            clientstandin::setCurrentHandler(step.handler);
            currentConnectionChanged(p, step.handler);
            break;
        case Op::TalkEvent:
            talkStatusChanged(p, step.handler, step.status, step.client);
            break;
        case Op::TalkEvents:
            // Consecutive ids make each talker a different one, which is what fills the list past
            // its bound. The cast lets ids wrap to 0 after the highest.
            for (std::size_t i = 0; i < step.count; ++i)
                talkStatusChanged(p, step.handler, host::TALK_STATUS_TALKING,
                                  static_cast<anyID>(step.client + i));
            break;
        case Op::MoveEvent:
            clientMoved(p, step.handler, 0, 1);
            checkRecorded(run, step.handler);
            break;
        case Op::MessageEvent: {
            const char* suffix = step.on ? POKE_SUFFIX : textMessageSuffix(static_cast<anyID>(step.value));
            messageArrived(p, step.name.c_str(), step.text.c_str(), suffix);
            // Noted as the plugin could see it, cut at the first zero byte, because
            // checkModelBounds compares the log with this.
            run.sent.push_back({asClientText(step.name), asClientText(step.text), suffix});
            break;
        }
        case Op::Press:
            // With passAfterPress the step's count is ignored: one query sees the press, and the
            // pass follows at once. Otherwise the press waits for a later Pass step or the
            // target's last pass.
            if (run.passAfterPress) {
                display().press(step.value, 1);
                runButtonPass(p);
            } else {
                display().press(step.value, static_cast<int>(step.count));
            }
            break;
        case Op::Pass:
            runButtonPass(p);
            break;
        case Op::Act:
            // Goes straight to the action, past the display and the button pass, so it works while
            // the display is disconnected too.
            actOnButton(p, step.value);
            break;
        case Op::PauseResult:
            run.pauseResult = step.on;
            break;
        case Op::DisplayConnected:
            display().setConnected(step.on);
            break;
        case Op::Refresh:
            refreshDisplay(p, step.on);
            break;
        case Op::CheckRender:
            // Not a pure check: it goes through fixAnswers, so the steps after it run without the
            // counted failures and pending changes set before it.
            checkRenderDeterministic(run);
            break;
        default:
            break;
    }
}

// Failures set for good stay, since they answer every call alike. Only what would make a second
// identical call come out differently is taken away.
void fixAnswers(Run& run) {
    clientstandin::failCall(0);
    for (int member : run.countedFailures)
        clientstandin::failMember(member, clientstandin::ERROR_INJECTED, 0);
    run.countedFailures.clear();
    for (int member : run.changes)
        clientstandin::changeAfterNextCall(member, nullptr);
    run.changes.clear();
}

VisibleFrame visibleFrame() {
    VisibleFrame frame;
    auto text = [](const standin::Line& line) {
        return "'" + standin::toUtf8(line.text) + "' (" + std::to_string(line.red) + "," +
               std::to_string(line.green) + "," + std::to_string(line.blue) + ")";
    };
    frame[0] = text(display().visibleTitle());
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        frame[1 + static_cast<std::size_t>(line)] = text(display().visible(line));
    return frame;
}

void listOnFailure(const std::vector<Step>& program) {
    listed = &program;
}

// Lists the whole program, including steps not reached yet. The flush comes before abort, which
// need not write out buffered output.
void fail(const std::string& what) {
    if (listed) {
        for (std::size_t i = 0; i < listed->size(); ++i)
            std::fprintf(stderr, "%3zu %s\n", i, describe((*listed)[i]).c_str());
    }
    std::fprintf(stderr, "\n== check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void checkClientMemory() {
    const std::string problems = clientstandin::accountingProblems();
    if (!problems.empty())
        fail("client memory: " + problems);
}

// Walks the calls in order with one flag: a write sets it, an update needs it and clears it.
// Title, line, update passes; a second update straight after fails, and so does a write left over
// at the end.
void checkDisplayCalls(const Run& run) {
    std::uint64_t updates = 0;
    bool written = false;
    for (const standin::Call& call : display().calls(false)) {
        if (call.kind == standin::CallKind::SetText && (call.arg < 0 || call.arg >= lcd::LINE_COUNT))
            fail("text written on line " + std::to_string(call.arg));
        if (call.kind == standin::CallKind::SetText || call.kind == standin::CallKind::SetTitle)
            written = true;
        if (call.kind == standin::CallKind::Update) {
            if (!written)
                fail("an update with nothing written before it");
            written = false;
            ++updates;
        }
    }
    if (written)
        fail("lines written and never made visible");
    // Catches frames the plugin counts as pushed but never showed, and updates it made without
    // counting them.
    if (updates != run.p->display.presenter.framesPushed)
        fail(std::to_string(updates) + " updates for " +
             std::to_string(run.p->display.presenter.framesPushed) + " frames pushed");
}

void checkRenderDeterministic(Run& run) {
    // Comes before both renders: a failure with one call left would hit the first and spare the
    // second, and the frames would differ through no doing of the renderer.
    fixAnswers(run);
    const Snapshot snapshot = snapshotOf(run.p->model);
    // One for each render, so the second does not start from what the first learnt.
    Learnt first;
    Learnt second;
    const Frame a = renderFrame(snapshot, run.p->host, first);
    const Frame b = renderFrame(snapshot, run.p->host, second);
    if (!(a == b))
        fail("one snapshot rendered twice:\n" + describe(a) + "then:\n" + describe(b));
    if (first.channelRow != second.channelRow || first.channelPage != second.channelPage ||
        first.selectedChannelId != second.selectedChannelId || first.ownClientId != second.ownClientId ||
        first.channelCount != second.channelCount || first.messageEnded != second.messageEnded)
        fail("one snapshot rendered twice learnt different things");
}

// Holds the model's lock throughout, so the caller must not hold it already.
void checkModelBounds(Run& run) {
    std::lock_guard<ModelLock> hold(run.p->model.lock);
    const Model& m = run.p->model;
    if (m.talkers.size() > TALKERS_KEPT)
        fail(std::to_string(m.talkers.size()) + " talkers kept");
    // A copy is sorted, leaving the model's own order alone. Sorting by connection and then client
    // brings equal talkers side by side, the only place adjacent_find looks.
    TalkerList talkers = m.talkers;
    std::sort(talkers.begin(), talkers.end(), [](const Talker& a, const Talker& b) {
        return a.handler != b.handler ? a.handler < b.handler : a.clientId < b.clientId;
    });
    if (std::adjacent_find(talkers.begin(), talkers.end()) != talkers.end())
        fail("a talker kept twice");

    // Lines the log's end up with the end of what was sent. With ten entries and three messages,
    // entry 7 is message 0 and entry 6 gets index -1, so it must be empty. The sum is signed for
    // that reason; unsigned it would wrap to a huge index.
    for (int i = 0; i < LOG_ENTRIES; ++i) {
        const LogEntry& entry = logEntryAt(m, i);
        // Entry LOG_ENTRIES - 1 is the newest message sent.
        const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(run.sent.size()) - LOG_ENTRIES + i;
        const std::string where =
            "log entry " + std::to_string(i) + " of " + std::to_string(run.sent.size()) + " sent";
        if (index < 0) {
            if (m.log[static_cast<std::size_t>(i)])
                fail(where + " is not empty");
            continue;
        }
        const SentMessage& message = run.sent[static_cast<std::size_t>(index)];
        // The suffix is compared whole, while sender and text are first shortened as the log does
        // it.
        if (entry.suffix != message.suffix)
            fail(where + ": suffix '" + entry.suffix + "', sent '" + message.suffix + "'");
        // The log keeps the sender's start and the text's first lines.
        if (entry.sender != keepSender(message.sender.c_str()))
            fail(where + ": sender differs from the one sent");
        // The expected text goes through the model's own keepText and keepFirstLines. So this
        // shows that the right message is in the right place, not that the shortening itself is
        // correct.
        if (describeKept(entry.text) != describeKept(keepFirstLines(keepText(message.text))))
            fail(where + ": text differs from the one sent");
    }
}

}  // namespace fuzz
