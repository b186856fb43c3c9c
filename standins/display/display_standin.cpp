// A display library that remembers instead of drawing. The plugin and the
// program testing it load this one file and share its state; one mutex guards
// all of it because the plugin calls from its own thread and the client's.
#include "display/display_standin.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Plays a colour and a monochrome display in memory, so that calls can be scripted beforehand and
// examined afterwards. The entry points share one order: run an armed action with the mutex free,
// take the mutex, throw if asked, then take effect and record. Text goes to the written frame and
// reaches the visible one only through LogiLcdUpdate. The standinLcd controls set the switches,
// countdowns and button queues that the entry points consume, and read back frames, log and
// counters. Recording raises the change count and wakes threads in standinLcdWaitForChange.
struct Row {
    std::u16string text;
    int rgb[3] = {0, 0, 0};
};

// Both displays: one LogiLcdUpdate shows what was written to either.
struct Frame {
    Row title;
    Row lines[STANDIN_LCD_COLOR_LINES];
    std::u16string mono[STANDIN_LCD_MONO_LINES];
};

// The call itself crosses the library boundary as plain C and carries only the text's length, so
// the text is kept beside it for standinLcdGetCallText.
struct LoggedCall {
    StandinLcdCall call;
    std::u16string text;
};

// A stretch of queries that all answer the same.
struct Stretch {
    bool down;
    // At least 1 while the stretch is queued; a stretch is removed when its last query is
    // answered.
    long long queries;
};

struct ButtonState {
    // What the coming queries answer, in order; up once it is empty.
    std::deque<Stretch> coming;
    long long queries = 0;
    // Overrides `coming` without consuming it, so pending presses resume after the release.
    bool held = false;
};

// Kinds run from 1 to 8, so the arrays below have 9 slots and are indexed by the kind itself; slot
// 0 stays unused.
constexpr int KIND_COUNT = STANDIN_LCD_CALL_MONO_SET_TEXT + 1;

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool connected = true;
    bool monoConnected = false;
    bool initResult = true;
    bool initialised = false;
    bool logging = true;
    Frame written;
    Frame visible;
    std::vector<LoggedCall> log;
    long long totals[KIND_COUNT] = {};
    // Keyed by the exact mask, so a query for two buttons at once has its own entry and does not
    // touch either single button's.
    std::map<int, ButtonState> buttons;
    // Countdowns by kind, as are the refusals: each affected call takes one off, and 0 means the
    // calls behave normally.
    int throws[KIND_COUNT] = {};
    int refusals[KIND_COUNT] = {};
    StandinLcdAction actions[KIND_COUNT] = {};
    void* actionContexts[KIND_COUNT] = {};
    // How many of `actions` are set, read without the mutex on every call.
    std::atomic<int> armed{0};
    unsigned long long changes = 0;
};

// Never destroyed: a plugin thread still calling while the process exits must
// not meet a destroyed mutex.
State& state() {
    // The first caller, on whichever thread, builds the state; the language makes other threads
    // wait until it is ready.
    static State& instance = *new State;
    return instance;
}

// A null text becomes an empty one. Running out of memory here throws bad_alloc, which the entry
// points that take a text turn into a false answer.
std::u16string copyText(const StandinLcdChar* text) {
    std::u16string copy;
    if (text != nullptr) {
        for (; *text != 0; ++text) {
            copy.push_back(static_cast<char16_t>(*text));
        }
    }
    return copy;
}

struct CallRecord {
    StandinLcdCallKind kind;
    int arg = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    int result = -1;
    std::u16string text;
};

// Called with the mutex held, after the call has had its effect. A test that
// makes memory run out loses the log entry, never the call.
void record(State& s, CallRecord&& r) {
    // The totals and the change count come before the logging test, so they also count calls that
    // are not logged or whose log entry is lost.
    ++s.totals[r.kind];
    ++s.changes;
    if (s.logging) {
        long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        // The length is taken here, before the text is moved into the log entry below.
        StandinLcdCall call{r.kind, r.arg,    r.red, r.green,
                            r.blue, r.result, now,   static_cast<int>(r.text.size())};
        try {
            s.log.push_back(LoggedCall{call, std::move(r.text)});
        } catch (const std::bad_alloc&) {
        }
    }
    // Waiters need the mutex to go on, so they see the new state once the recording call has
    // released it.
    s.changed.notify_all();
}

// Called with the mutex held, before the call has had any effect.
void throwIfAsked(State& s, StandinLcdCallKind kind, int arg) {
    if (s.throws[kind] == 0) {
        return;
    }
    --s.throws[kind];
    // Recorded before the throw, so a call that throws still counts, appears in the log without
    // its text and wakes waiters.
    record(s, {kind, arg, 0, 0, 0, -1, {}});
    // This is not a bad_alloc, so the entry points' own handlers let it through to the caller;
    // their lock guard frees the mutex on the way out.
    throw std::runtime_error("the display stand-in throws as asked");
}

// Called with the mutex held, before the call has had any effect: true when
// the call is to answer false and do nothing else.
bool refuseIfAsked(State& s, StandinLcdCallKind kind) {
    if (s.refusals[kind] == 0) {
        return false;
    }
    --s.refusals[kind];
    return true;
}

#ifndef KORVANE_STANDIN_WITHOUT_IS_BUTTON_PRESSED
// Compares the whole mask rather than testing bits: 0x0300, left and right together, is no button.
bool isButton(int mask) {
    switch (mask) {
        case STANDIN_LCD_BUTTON_LEFT:
        case STANDIN_LCD_BUTTON_RIGHT:
        case STANDIN_LCD_BUTTON_OK:
        case STANDIN_LCD_BUTTON_CANCEL:
        case STANDIN_LCD_BUTTON_UP:
        case STANDIN_LCD_BUTTON_DOWN:
        case STANDIN_LCD_BUTTON_MENU:
        case STANDIN_LCD_MONO_BUTTON_0:
        case STANDIN_LCD_MONO_BUTTON_1:
        case STANDIN_LCD_MONO_BUTTON_2:
        case STANDIN_LCD_MONO_BUTTON_3:
            return true;
        default:
            return false;
    }
}
#endif

// On entry, before the mutex is taken: the action may call back into the
// library, or into the plugin that is calling it.
void runArmedAction(State& s, StandinLcdCallKind kind) {
    // The usual case, nothing armed, costs one atomic read and no lock.
    if (s.armed.load() == 0) {
        return;
    }
    StandinLcdAction action = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Taking the action out before running it makes it run once, even if it calls the same
        // entry point again, and leaves the slot free for it to arm another.
        std::swap(action, s.actions[kind]);
        std::swap(context, s.actionContexts[kind]);
        if (action != nullptr) {
            --s.armed;
        }
    }
    // The inner block has released the mutex by now; it is not recursive, so an action that called
    // the library with it held could not go on.
    if (action != nullptr) {
        action(context);
    }
}

// With the text "abc", a capacity of 4 copies three units and a zero, a capacity of 3 copies three
// units without a zero, and a null buffer copies nothing. Each returns 3.
int copyOut(const std::u16string& text, char16_t* out, int capacity) {
    int length = static_cast<int>(text.size());
    if (out != nullptr && capacity > 0) {
        int n = length < capacity ? length : capacity;
        text.copy(out, static_cast<std::size_t>(n));
        if (n < capacity) {
            out[n] = 0;
        }
    }
    return length;
}

}  // namespace

extern "C" {

#ifndef KORVANE_STANDIN_WITHOUT_INIT
bool LogiLcdInit(const StandinLcdChar* friendlyName, int lcdType) try {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_INIT);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_INIT, lcdType);
    bool result = s.initResult;
    // A failing init leaves the flag as it was.
    if (result) {
        s.initialised = true;
    }
    record(s, {STANDIN_LCD_CALL_INIT, lcdType, 0, 0, 0, result ? 1 : 0, copyText(friendlyName)});
    return result;
} catch (const std::bad_alloc&) {
    return false;
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_IS_CONNECTED
bool LogiLcdIsConnected(int lcdType) {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_IS_CONNECTED);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_IS_CONNECTED, lcdType);
    // The refusal is asked for first, so it is used up even when no display is plugged in. With
    // both type bits given, one connected display is enough; with neither, the answer is false.
    bool result = !refuseIfAsked(s, STANDIN_LCD_CALL_IS_CONNECTED) &&
                  (((lcdType & STANDIN_LCD_TYPE_COLOR) != 0 && s.connected) ||
                   ((lcdType & STANDIN_LCD_TYPE_MONO) != 0 && s.monoConnected));
    record(s, {STANDIN_LCD_CALL_IS_CONNECTED, lcdType, 0, 0, 0, result ? 1 : 0, {}});
    return result;
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_IS_BUTTON_PRESSED
// The entry points are C: a library that runs out of memory reports a failed
// call instead of throwing into its caller.
bool LogiLcdIsButtonPressed(int button) try {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_IS_BUTTON_PRESSED);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_IS_BUTTON_PRESSED, button);
    // Creates the entry on the first query, so masks that are no button are counted as well.
    ButtonState& b = s.buttons[button];
    ++b.queries;
    // A mask that is no button of the library is never down, and what was
    // pressed of it stays pending.
    bool result = b.held && isButton(button);
    // A press of 2 queues two queries down and one up, so the answers run down, down, up, and then
    // stay up because the queue is empty.
    if (!b.held && !b.coming.empty() && isButton(button)) {
        result = b.coming.front().down;
        if (--b.coming.front().queries == 0)
            b.coming.pop_front();
    }
    record(s, {STANDIN_LCD_CALL_IS_BUTTON_PRESSED, button, 0, 0, 0, result ? 1 : 0, {}});
    return result;
} catch (const std::bad_alloc&) {
    return false;
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_UPDATE
void LogiLcdUpdate() {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_UPDATE);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_UPDATE, 0);
    // A copy, not a swap: lines not written again before the next update keep their text.
    s.visible = s.written;
    record(s, {STANDIN_LCD_CALL_UPDATE, 0, 0, 0, 0, -1, {}});
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_SHUTDOWN
void LogiLcdShutdown() {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_SHUTDOWN);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_SHUTDOWN, 0);
    // Only the flag changes; both frames keep their contents.
    s.initialised = false;
    record(s, {STANDIN_LCD_CALL_SHUTDOWN, 0, 0, 0, 0, -1, {}});
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_SET_TITLE
bool LogiLcdColorSetTitle(const StandinLcdChar* text, int red, int green, int blue) try {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_SET_TITLE);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_SET_TITLE, 0);
    // Copied before the refusal is looked at, so a refused title is still logged with its text.
    std::u16string copy = copyText(text);
    bool result = !refuseIfAsked(s, STANDIN_LCD_CALL_SET_TITLE);
    if (result) {
        // The row gets its own copy because the record below takes the original by move.
        s.written.title = Row{copy, {red, green, blue}};
    }
    record(s, {STANDIN_LCD_CALL_SET_TITLE, 0, red, green, blue, result ? 1 : 0, std::move(copy)});
    return result;
} catch (const std::bad_alloc&) {
    return false;
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_SET_TEXT
bool LogiLcdColorSetText(int lineNumber, const StandinLcdChar* text, int red, int green, int blue) try {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_SET_TEXT);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_SET_TEXT, lineNumber);
    std::u16string copy = copyText(text);
    // The range is tested first: it guards the array index, and a line outside 0..7 answers false
    // without using up a refusal. Such a call is still logged.
    bool result = lineNumber >= 0 && lineNumber < STANDIN_LCD_COLOR_LINES &&
                  !refuseIfAsked(s, STANDIN_LCD_CALL_SET_TEXT);
    if (result) {
        s.written.lines[lineNumber] = Row{copy, {red, green, blue}};
    }
    record(s, {STANDIN_LCD_CALL_SET_TEXT, lineNumber, red, green, blue, result ? 1 : 0, std::move(copy)});
    return result;
} catch (const std::bad_alloc&) {
    return false;
}
#endif

#ifndef KORVANE_STANDIN_WITHOUT_MONO_SET_TEXT
bool LogiLcdMonoSetText(int lineNumber, const StandinLcdChar* text) try {
    State& s = state();
    runArmedAction(s, STANDIN_LCD_CALL_MONO_SET_TEXT);
    std::lock_guard<std::mutex> lock(s.mutex);
    throwIfAsked(s, STANDIN_LCD_CALL_MONO_SET_TEXT, lineNumber);
    std::u16string copy = copyText(text);
    // As for the colour lines, but with 0..3: a bad line number leaves a pending refusal for the
    // next call.
    bool result = lineNumber >= 0 && lineNumber < STANDIN_LCD_MONO_LINES &&
                  !refuseIfAsked(s, STANDIN_LCD_CALL_MONO_SET_TEXT);
    if (result) {
        s.written.mono[lineNumber] = copy;
    }
    record(s, {STANDIN_LCD_CALL_MONO_SET_TEXT, lineNumber, 0, 0, 0, result ? 1 : 0, std::move(copy)});
    return result;
} catch (const std::bad_alloc&) {
    return false;
}
#endif

void standinLcdReset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // These values repeat the initialisers in State, so a field added there needs its line here
    // too.
    s.connected = true;
    s.monoConnected = false;
    s.initResult = true;
    s.initialised = false;
    s.logging = true;
    s.written = Frame{};
    s.visible = Frame{};
    s.log.clear();
    for (long long& total : s.totals) {
        total = 0;
    }
    // Drops pending presses, holds and query counts together.
    s.buttons.clear();
    for (int& throws : s.throws) {
        throws = 0;
    }
    for (int& refusals : s.refusals) {
        refusals = 0;
    }
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        // The contexts are only forgotten, not freed; they stay the property of whoever armed the
        // action.
        s.actions[kind] = nullptr;
        s.actionContexts[kind] = nullptr;
    }
    // Has to equal the number of actions set, which is now none.
    s.armed.store(0);
}

void standinLcdSetConnected(int connected) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connected = connected != 0;
}

void standinLcdSetDeviceConnected(int device, int connected) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Any other device number is ignored.
    if (device == STANDIN_LCD_MONO) {
        s.monoConnected = connected != 0;
    } else if (device == STANDIN_LCD_COLOUR) {
        s.connected = connected != 0;
    }
}

void standinLcdSetInitResult(int result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.initResult = result != 0;
}

int standinLcdIsInitialised() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.initialised ? 1 : 0;
}

void standinLcdPress(int mask, int queries) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Zero or less queues nothing, not even a release, which keeps every queued stretch at one
    // query or more.
    if (queries > 0) {
        // A finger lifts before it presses again.
        s.buttons[mask].coming.push_back({true, queries});
        s.buttons[mask].coming.push_back({false, 1});
    }
}

long long standinLcdComingQueries(int mask) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Looks the mask up without creating an entry. After a press of 2 the sum is 3, and after one
    // query that takes from it, 2.
    auto found = s.buttons.find(mask);
    long long coming = 0;
    if (found != s.buttons.end()) {
        for (const Stretch& stretch : found->second.coming)
            coming += stretch.queries;
    }
    return coming;
}

void standinLcdHold(int mask, int held) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Pending presses are left in place, so releasing the button lets them answer from where they
    // stopped.
    s.buttons[mask].held = held != 0;
}

long long standinLcdQueryCount(int mask) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.buttons.find(mask);
    return found == s.buttons.end() ? 0 : found->second.queries;
}

void standinLcdThrowFrom(int kind, int calls) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (kind > 0 && kind < KIND_COUNT) {
        // Replaces the countdown rather than adding to it. Negative numbers become 0, since
        // throwIfAsked stops only at exactly 0 and would otherwise keep throwing.
        s.throws[kind] = calls > 0 ? calls : 0;
    }
}

void standinLcdRefuseFrom(int kind, int calls) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (kind == STANDIN_LCD_CALL_SET_TITLE || kind == STANDIN_LCD_CALL_SET_TEXT ||
        kind == STANDIN_LCD_CALL_MONO_SET_TEXT || kind == STANDIN_LCD_CALL_IS_CONNECTED) {
        s.refusals[kind] = calls > 0 ? calls : 0;
    }
}

void standinLcdDuringNextCall(int kind, StandinLcdAction action, void* context) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (kind <= 0 || kind >= KIND_COUNT) {
        return;
    }
    // Replacing an action takes one off and adds one back, so `armed` is unchanged; clearing one
    // only takes one off.
    if (s.actions[kind] != nullptr) {
        --s.armed;
    }
    s.actions[kind] = action;
    s.actionContexts[kind] = action != nullptr ? context : nullptr;
    if (action != nullptr) {
        ++s.armed;
    }
}

void standinLcdSetLogging(int enabled) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.logging = enabled != 0;
}

int standinLcdCallCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.log.size());
}

long long standinLcdCallTotal(int kind) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Kinds out of range answer 0, the same as a kind that was not called.
    return kind >= 0 && kind < KIND_COUNT ? s.totals[kind] : 0;
}

int standinLcdGetCall(int index, StandinLcdCall* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= s.log.size() || out == nullptr) {
        return 0;
    }
    *out = s.log[static_cast<std::size_t>(index)].call;
    return 1;
}

int standinLcdGetCallText(int index, char16_t* out, int capacity) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= s.log.size()) {
        return -1;
    }
    return copyOut(s.log[static_cast<std::size_t>(index)].text, out, capacity);
}

int standinLcdGetLine(int frame, int line, char16_t* out, int capacity, int* rgb3) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An unknown frame number becomes null here and is answered with -1 below.
    const Frame* source = frame == STANDIN_LCD_FRAME_WRITTEN   ? &s.written
                          : frame == STANDIN_LCD_FRAME_VISIBLE ? &s.visible
                                                               : nullptr;
    if (source == nullptr || line < STANDIN_LCD_TITLE || line >= STANDIN_LCD_COLOR_LINES) {
        return -1;
    }
    // The title's number is -1, so it has to be picked out before the number is used as an array
    // index.
    const Row& row = line == STANDIN_LCD_TITLE ? source->title : source->lines[line];
    if (rgb3 != nullptr) {
        for (int i = 0; i < 3; ++i) {
            rgb3[i] = row.rgb[i];
        }
    }
    return copyOut(row.text, out, capacity);
}

int standinLcdGetMonoLine(int frame, int line, char16_t* out, int capacity) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Frame* source = frame == STANDIN_LCD_FRAME_WRITTEN   ? &s.written
                          : frame == STANDIN_LCD_FRAME_VISIBLE ? &s.visible
                                                               : nullptr;
    if (source == nullptr || line < 0 || line >= STANDIN_LCD_MONO_LINES) {
        return -1;
    }
    return copyOut(source->mono[line], out, capacity);
}

unsigned long long standinLcdChangeCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Read this before testing a condition and pass it as `seen` when waiting, so that a call
    // arriving in between is not missed.
    return s.changes;
}

unsigned long long standinLcdWaitForChange(unsigned long long seen, int timeoutMs) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (timeoutMs > 0) {
        // The count is compared before sleeping: with `seen` 5 and the count already 6, it returns
        // 6 at once. The comparison also sends spurious wake-ups back to waiting, and the mutex is
        // free during the sleep so that calls can be recorded.
        s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.changes != seen; });
    }
    // On a timeout this equals `seen`, which is how a caller tells that nothing happened. A
    // timeout of zero or less only reads the count.
    return s.changes;
}

}  // extern "C"
