// What the fuzz targets share: reading an input as a sequence of steps, a
// fresh plugin record per input bound to the stand-ins, the event exports'
// bodies on that record, draining its queue, and the checks that must hold
// after any input.
//
// Everything runs on the fuzzer's one thread: the plugin thread is never
// started, so the queue is drained and the buttons are passed over exactly
// where the input says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "plugin/events.h"
#include "plugin/plugin.h"
#include "ui/ui_state.h"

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
std::uint32_t takeU32(Input& in);
std::uint64_t takeU64(Input& in);

// Mostly a few values that name each other (handlers 0-3, clients 0-11,
// channels 10-25, statuses 0-5), now and then any value of the type.
uint64 takeHandler(Input& in);
anyID takeClientId(Input& in);
uint64 takeChannelId(Input& in);
int takeStatus(Input& in);

// Up to maxBytes: the bytes themselves, or a short pattern repeated, so that
// long texts need no long input. May hold zero bytes; the client's texts end
// at the first, as the exports read them.
std::string takeText(Input& in, std::size_t maxBytes);

// The longest message text an input makes.
constexpr std::size_t MAX_TEXT = 64 * 1024;

// --- The record and the stand-ins ---

// Loads the display stand-in once; false (with a message) when it cannot.
bool loadStandins();

// An empty client model without failures, and a blank display.
void resetStandins();
// A blank display with an empty call log, and an empty client call log; the
// client model stays as it is.
void resetLogs();

// A fresh plugin record bound to both stand-ins, taking events as if running.
// Its mute pause serves the queue and then answers `pauseResult`.
std::unique_ptr<Plugin> freshPlugin(const bool& pauseResult);

// Applies whatever is queued, in order, as the plugin thread does in a pause.
void drainQueue(Plugin& p);

// --- The event exports' bodies, on a given record ---

// A text message or poke as the export queues it; nothing when ignored.
std::optional<Event> textMessageEvent(uint64 handler, anyID targetMode, const char* fromName,
                                      const char* message, int ffIgnored);
std::optional<Event> pokeEvent(uint64 handler, const char* pokerName, const char* message, int ffIgnored);
Event statusEvent(uint64 handler, int newStatus);
Event tabEvent(uint64 handler);
Event talkEvent(uint64 handler, int status, anyID clientId);
Event moveEvent(uint64 handler);

// --- Steps ---

// A message as the client sent it, for checking the log.
struct SentMessage {
    std::string sender;
    std::string text;
    std::string suffix;
};

enum class StepKind { Model, Event, Button, Drain, Pass, Pause, Screen, Other };

// Takes one step off the input and carries out its model and button parts.
// An event is built but not delivered: `event` then holds it (nothing when the
// client flags the message ignored), and `sent` the message it carries. A
// screen step names a screen and selector to start from (any values). The
// merge target turns count-limited client failures into lasting ones, as only
// those keep both of its runs alike.
struct Step {
    StepKind kind = StepKind::Other;
    std::optional<Event> event;
    std::optional<SentMessage> sent;
    ScreenId screen = 0;
    std::int32_t selector = 0;
};
Step takeStep(Input& in, bool lastingFailuresOnly);

// --- Checks ---

// Aborts with the message, so libFuzzer keeps the input as a finding.
[[noreturn]] void fail(const std::string& what);

// Every list and text the client handed out came back through freeMemory,
// none twice.
void checkClientMemory();
// Only lines 0 to 7 were written.
void checkLinesWritten();
// The log holds the last ten messages sent, the newest last.
// A kept text's line count and kept lines, for comparing two of them.
std::string describeKept(const KeptText& kept);

void checkLog(const Plugin& p, const std::vector<SentMessage>& sent);

}  // namespace fuzz
