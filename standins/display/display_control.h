// The display stand-in as tests and tools see it. The library is loaded by
// path, exactly as the plugin loads it, so both share one display; the file
// stays loaded for the rest of the process.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "display/display_standin.h"

namespace standin {

// The full library, and one variant without each of the eight entry points.
enum class Variant {
    Full,
    WithoutInit,
    WithoutIsConnected,
    WithoutIsButtonPressed,
    WithoutUpdate,
    WithoutShutdown,
    WithoutSetTitle,
    WithoutSetText,
    WithoutMonoSetText,
};

enum class CallKind {
    Init = STANDIN_LCD_CALL_INIT,
    IsConnected = STANDIN_LCD_CALL_IS_CONNECTED,
    IsButtonPressed = STANDIN_LCD_CALL_IS_BUTTON_PRESSED,
    Update = STANDIN_LCD_CALL_UPDATE,
    Shutdown = STANDIN_LCD_CALL_SHUTDOWN,
    SetTitle = STANDIN_LCD_CALL_SET_TITLE,
    SetText = STANDIN_LCD_CALL_SET_TEXT,
    MonoSetText = STANDIN_LCD_CALL_MONO_SET_TEXT,
};

struct Line {
    std::u16string text;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// One logged entry-point call; see StandinLcdCall for what each field holds.
struct Call {
    CallKind kind = CallKind::Update;
    int arg = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    int result = -1;
    long long timeNs = 0;
    std::u16string text;
};

class Display {
  public:
    explicit Display(Variant variant = Variant::Full);
    explicit Display(const std::string& libraryPath);

    // The variant's file next to the running executable, in the form the
    // plugin's setting takes.
    static std::string path(Variant variant);

    // False when the library or one of its controls was not found (error()
    // says which); every other member then does nothing and answers empty.
    bool loaded() const { return loaded_; }
    const std::string& error() const { return error_; }

    void reset() const;
    // The colour display; the monochrome one is plugged in and out on its own
    // (out after a reset).
    void setConnected(bool connected) const;
    void setMonoConnected(bool connected) const;
    void setInitResult(bool result) const;
    bool initialised() const;

    // The next `queries` queries of exactly this mask report the button down,
    // and the one after reports it up again; a second press follows the
    // first. A tap is a press of one query, two quick presses two of them.
    void press(int mask, int queries = 1) const;
    // Held down for `duration`, as a reader that looks every `lookEvery`
    // sees it: down for as many looks as fall within the hold, at least one.
    void hold(int mask, std::chrono::milliseconds duration,
              std::chrono::milliseconds lookEvery = std::chrono::milliseconds(30)) const;
    // Down on every query until released, whatever presses are pending.
    void hold(int mask, bool held) const;
    // A bare number would pass for a bool: a duration says what it is.
    void hold(int mask, int) const = delete;
    long long queries(int mask) const;
    // The queries pending presses still answer, releases included: 0 once
    // every press was seen whole.
    long long comingQueries(int mask) const;

    // The next `calls` calls of that entry point throw (0 clears).
    void throwFrom(CallKind kind, int calls = 1) const;
    // The next `calls` calls of SetTitle, SetText, MonoSetText or IsConnected
    // answer false and do nothing else (0 clears): a write that did not reach
    // the display, a display not seen for a moment.
    void refuseFrom(CallKind kind, int calls = 1) const;
    // The next call of that entry point runs `action` first, on the calling
    // thread, before it has any other effect; a later call replaces an
    // action not yet run. For a display whose software does something of its
    // own from inside a call, such as shutting the plugin down.
    void duringNextCall(CallKind kind, std::function<void()> action) const;

    void setLogging(bool enabled) const;
    // Without their texts when `texts` is false, for callers that read many.
    std::vector<Call> calls(bool texts = true) const;
    // Counted even while logging is off.
    long long count(CallKind kind) const;
    unsigned long long changes() const;

    // `line` is 0..7, or STANDIN_LCD_TITLE for the title bar.
    Line visible(int line) const;
    Line written(int line) const;
    Line visibleTitle() const { return visible(STANDIN_LCD_TITLE); }
    Line writtenTitle() const { return written(STANDIN_LCD_TITLE); }
    // The monochrome display's `line`, 0..3, and its four visible lines.
    std::u16string visibleMono(int line) const;
    std::u16string writtenMono(int line) const;
    std::vector<std::string> visibleMonoFrame() const;

    // Evaluates the predicate now and again after each entry-point call the
    // display receives, until it holds or the timeout ends.
    bool waitUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The visible frame in a box, title first, for a terminal: each row in its
    // own 24-bit colour, or followed by its colour as numbers.
    std::string render(bool ansiColour) const;
    // The visible monochrome frame in a box.
    std::string renderMono() const;

  private:
    struct Controls {
        decltype(&standinLcdReset) reset = nullptr;
        decltype(&standinLcdSetConnected) setConnected = nullptr;
        decltype(&standinLcdSetDeviceConnected) setDeviceConnected = nullptr;
        decltype(&standinLcdSetInitResult) setInitResult = nullptr;
        decltype(&standinLcdIsInitialised) isInitialised = nullptr;
        decltype(&standinLcdPress) press = nullptr;
        decltype(&standinLcdHold) hold = nullptr;
        decltype(&standinLcdQueryCount) queryCount = nullptr;
        decltype(&standinLcdComingQueries) comingQueries = nullptr;
        decltype(&standinLcdThrowFrom) throwFrom = nullptr;
        decltype(&standinLcdRefuseFrom) refuseFrom = nullptr;
        decltype(&standinLcdDuringNextCall) duringNextCall = nullptr;
        decltype(&standinLcdSetLogging) setLogging = nullptr;
        decltype(&standinLcdCallCount) callCount = nullptr;
        decltype(&standinLcdCallTotal) callTotal = nullptr;
        decltype(&standinLcdGetCall) getCall = nullptr;
        decltype(&standinLcdGetCallText) getCallText = nullptr;
        decltype(&standinLcdGetLine) getLine = nullptr;
        decltype(&standinLcdGetMonoLine) getMonoLine = nullptr;
        decltype(&standinLcdChangeCount) changeCount = nullptr;
        decltype(&standinLcdWaitForChange) waitForChange = nullptr;
    };

    Line line(int frame, int line) const;
    std::u16string monoLine(int frame, int line) const;

    Controls controls_;
    bool loaded_ = false;
    std::string error_;
};

// Invalid input (lone surrogates, malformed UTF-8) becomes U+FFFD.
std::string toUtf8(const std::u16string& text);
std::u16string fromUtf8(const std::string& text);

}  // namespace standin
