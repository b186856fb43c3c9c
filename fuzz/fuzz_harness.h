// What the fuzz targets share: reading an input as a program of steps, a
// fresh plugin record bound to the stand-ins, carrying the steps out on it,
// and the checks that must hold after any input.
//
// Everything runs on the fuzzer's one thread: the plugin thread is never
// started, so frames are rendered and the buttons passed over exactly where
// the input says, and a run of a program can be repeated step for step.
//
// A run costs what its steps do and little more: there is one record, bound
// to the display stand-in once, and each run makes it new in place, with the
// client stand-in emptied and the display blanked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "plugin/plugin_state.h"
#include "present/present.h"

namespace fuzz {

// --- Reading the input ---

// Each read takes bytes from the front; past the end every read answers 0, so
// an input cut anywhere still decodes.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

bool exhausted(const Input& in);
std::uint8_t takeByte(Input& in);
std::uint16_t takeU16(Input& in);

// --- Steps ---

enum class Op : std::uint8_t {
    // The client's model.
    AddConnection,
    SetStatus,
    SetCurrent,
    AddChannel,
    AddChannels,
    AddClient,
    AddClients,
    MoveClient,
    RemoveClient,
    RemoveChannel,
    RemoveConnection,
    RenameChannel,
    RenameClient,
    SetOwnId,
    SetSelfVariable,
    // How the client answers.
    UnterminatedNames,
    FailMember,
    FailCall,
    ChangeAfterCall,
    CallDelay,
    // The client's events.
    StatusEvent,
    TabEvent,
    TalkEvent,
    TalkEvents,
    MoveEvent,
    MessageEvent,
    // The display and the plugin thread's work.
    Press,
    Pass,
    Act,
    PauseResult,
    DisplayConnected,
    Refresh,
    CheckRender,
    Count,
};

// One step and whatever it names; each op reads only the fields it needs.
struct Step {
    Op op = Op::Pass;
    uint64 handler = 0;
    uint64 channel = 0;
    anyID client = 0;
    int status = 0;
    std::size_t count = 0;
    std::string name;
    std::string text;
    int member = 0;
    unsigned int error = 0;
    int times = 0;
    std::size_t flag = 0;
    int value = 0;
    bool on = false;
    // ChangeAfterCall: the client model step run after the member's next call.
    std::shared_ptr<const Step> change;
};

bool isEvent(Op op);

// One line, for reading a finding.
std::string describe(const Step& step);

// How the input picks the connections its steps name.
enum class Handlers {
    // Mostly a few, now and then far more than the model keeps, or any value.
    Any,
    // Never more than the model keeps, so none is ever forgotten.
    Kept,
};

// Decodes the whole input.
std::vector<Step> takeProgram(Input& in, Handlers handlers);

// --- Runs ---

// A message as the client sent it, for checking the log.
struct SentMessage {
    std::string sender;
    std::string text;
    std::string suffix;
};

struct Run {
    // The one record, started over by startRun.
    PluginState* p = nullptr;
    // What the next mute pauses answer: false as if shutdown cut them short.
    bool pauseResult = true;
    // Every press is seen by one query and followed by a button pass at once,
    // so none waits for a later pass.
    bool passAfterPress = false;
    std::vector<SentMessage> sent;
    // Members given failures that run out, and changes after their next
    // call: what keeps the client from answering a second time as it did the
    // first.
    std::vector<int> countedFailures;
    std::vector<int> changes;
};

// Loads the display stand-in and binds the record to it, once; false (with a
// message) when it cannot.
bool loadStandins();

// An empty client model without failures, a blank display, and the record
// bound to both as if new, that has pushed its first frame and takes events,
// as after start-up.
void startRun(Run& run);
// Lets go of everything the run made (the model's messages, trees and log,
// the client's model, the display's calls), so that an input frees what it
// allocated: libFuzzer runs an input again, to look for a leak, whenever it
// made more blocks than it freed.
void endRun(Run& run);

void perform(Run& run, const Step& step);

// From here on the client answers every call as it answers the next one: no
// failure that runs out, no change after a call.
void fixAnswers(Run& run);

// The title, then lines 0 to 7, as the display shows them.
using VisibleFrame = std::array<std::string, 1 + lcd::LINE_COUNT>;
VisibleFrame visibleFrame();

// --- Checks ---

// Aborts with the message, so libFuzzer keeps the input as a finding. The
// program given to listOnFailure (kept by reference) is listed first.
[[noreturn]] void fail(const std::string& what);
void listOnFailure(const std::vector<Step>& program);

// Every list and text the client handed out came back through freeMemory,
// none twice.
void checkClientMemory();
// Only lines 0 to 7 were written, and every frame pushed wrote something and
// then called LogiLcdUpdate once.
void checkDisplayCalls(const Run& run);
// The snapshot the record shows now, rendered twice with the client answering
// alike, gives the same frame and learns the same.
void checkRenderDeterministic(Run& run);
// The log holds the last ten messages sent, newest last; the talkers are
// within their bound, each at most once.
void checkModelBounds(Run& run);

}  // namespace fuzz
