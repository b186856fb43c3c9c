// The display stand-in's exports: the eight entry points the plugin binds by
// name, and the controls through which tests and tools drive and examine it.
// Only plain C types cross this boundary, so a program built with another
// runtime than the library can still use them; texts come back as char16_t on
// every platform.
#pragma once

#if defined(_WIN32) && defined(KORVANE_STANDIN_BUILD)
#define KORVANE_STANDIN_EXPORT __declspec(dllexport)
#elif defined(KORVANE_STANDIN_BUILD)
#define KORVANE_STANDIN_EXPORT __attribute__((visibility("default")))
#else
#define KORVANE_STANDIN_EXPORT
#endif

extern "C" {

// The display library's own numbers. The stand-in plays the library, so it
// states them as the library defines them rather than take them from the
// plugin it serves: a plugin that got one wrong is then caught, not agreed
// with.
//
// Display texts are zero-terminated UTF-16: wchar_t on Windows, where it is
// 16 bits wide, char16_t elsewhere.
#ifdef _WIN32
typedef wchar_t StandinLcdChar;
#else
typedef char16_t StandinLcdChar;
#endif

// The display types, bits that init and the connected query combine.
enum StandinLcdType {
    STANDIN_LCD_TYPE_MONO = 1,
    STANDIN_LCD_TYPE_COLOR = 2,
};

// The lines each kind of display has.
enum StandinLcdLines {
    STANDIN_LCD_COLOR_LINES = 8,
    STANDIN_LCD_MONO_LINES = 4,
};

// The colour display's seven buttons and the monochrome display's four,
// left to right; a query of any other mask never finds it down.
enum StandinLcdButton {
    STANDIN_LCD_BUTTON_LEFT = 0x0100,
    STANDIN_LCD_BUTTON_RIGHT = 0x0200,
    STANDIN_LCD_BUTTON_OK = 0x0400,
    STANDIN_LCD_BUTTON_CANCEL = 0x0800,
    STANDIN_LCD_BUTTON_UP = 0x1000,
    STANDIN_LCD_BUTTON_DOWN = 0x2000,
    STANDIN_LCD_BUTTON_MENU = 0x4000,
    STANDIN_LCD_MONO_BUTTON_0 = 0x01,
    STANDIN_LCD_MONO_BUTTON_1 = 0x02,
    STANDIN_LCD_MONO_BUTTON_2 = 0x04,
    STANDIN_LCD_MONO_BUTTON_3 = 0x08,
};

// Which entry point a logged call went to.
enum StandinLcdCallKind {
    STANDIN_LCD_CALL_INIT = 1,
    STANDIN_LCD_CALL_IS_CONNECTED = 2,
    STANDIN_LCD_CALL_IS_BUTTON_PRESSED = 3,
    STANDIN_LCD_CALL_UPDATE = 4,
    STANDIN_LCD_CALL_SHUTDOWN = 5,
    STANDIN_LCD_CALL_SET_TITLE = 6,
    STANDIN_LCD_CALL_SET_TEXT = 7,
    STANDIN_LCD_CALL_MONO_SET_TEXT = 8,
};

// The frames standinLcdGetLine reads: what the set calls changed, and what the
// last LogiLcdUpdate made visible.
enum StandinLcdFrame {
    STANDIN_LCD_FRAME_WRITTEN = 0,
    STANDIN_LCD_FRAME_VISIBLE = 1,
};

// The line number standinLcdGetLine takes for the title bar.
enum { STANDIN_LCD_TITLE = -1 };

// The two devices the stand-in plays, each plugged in or not on its own.
enum StandinLcdDevice {
    STANDIN_LCD_COLOUR = 0,
    STANDIN_LCD_MONO = 1,
};

// One entry-point call as logged. Fields a call does not have are 0, except
// result, which is -1 for the calls that return nothing.
struct StandinLcdCall {
    int kind;  // StandinLcdCallKind
    int arg;   // lcdType, button mask or line number
    int red;
    int green;
    int blue;
    int result;        // 0 false, 1 true, -1 none
    long long timeNs;  // std::chrono::steady_clock, comparable across modules of one process
    int textLength;    // in UTF-16 units, without the terminating zero
};

// Each variant of the library is built without one of these (the
// KORVANE_STANDIN_WITHOUT_* definitions), so every binding fallback can be
// exercised.
#ifndef KORVANE_STANDIN_WITHOUT_INIT
KORVANE_STANDIN_EXPORT bool LogiLcdInit(const StandinLcdChar* friendlyName, int lcdType);
#endif
#ifndef KORVANE_STANDIN_WITHOUT_IS_CONNECTED
KORVANE_STANDIN_EXPORT bool LogiLcdIsConnected(int lcdType);
#endif
#ifndef KORVANE_STANDIN_WITHOUT_IS_BUTTON_PRESSED
KORVANE_STANDIN_EXPORT bool LogiLcdIsButtonPressed(int button);
#endif
#ifndef KORVANE_STANDIN_WITHOUT_UPDATE
KORVANE_STANDIN_EXPORT void LogiLcdUpdate();
#endif
#ifndef KORVANE_STANDIN_WITHOUT_SHUTDOWN
KORVANE_STANDIN_EXPORT void LogiLcdShutdown();
#endif
#ifndef KORVANE_STANDIN_WITHOUT_SET_TITLE
KORVANE_STANDIN_EXPORT bool LogiLcdColorSetTitle(const StandinLcdChar* text, int red, int green, int blue);
#endif
#ifndef KORVANE_STANDIN_WITHOUT_SET_TEXT
KORVANE_STANDIN_EXPORT bool LogiLcdColorSetText(int lineNumber, const StandinLcdChar* text, int red,
                                                int green, int blue);
#endif
#ifndef KORVANE_STANDIN_WITHOUT_MONO_SET_TEXT
KORVANE_STANDIN_EXPORT bool LogiLcdMonoSetText(int lineNumber, const StandinLcdChar* text);
#endif

// Back to the state of a freshly loaded library: the colour display connected
// and the monochrome one not, init succeeding, not initialised, both frames
// blank, no calls logged, no presses, holds, query counts, throws or
// refusals, logging on. The change count keeps running so that a waiter is
// never confused by it going backwards.
KORVANE_STANDIN_EXPORT void standinLcdReset();
KORVANE_STANDIN_EXPORT void standinLcdSetConnected(int connected);
// Plugs a device in or out (StandinLcdDevice); LogiLcdIsConnected answers for
// the types whose bits it is given, true when any of them is plugged in.
KORVANE_STANDIN_EXPORT void standinLcdSetDeviceConnected(int device, int connected);
KORVANE_STANDIN_EXPORT void standinLcdSetInitResult(int result);
// True between a successful LogiLcdInit and the next LogiLcdShutdown.
KORVANE_STANDIN_EXPORT int standinLcdIsInitialised();

// Buttons are queried, never pushed: a press adds `queries` queries of that
// exact mask that will report it down, then one that reports it up, as a
// finger lifts before it presses again; presses follow each other in the
// order given. A held button reports down on every query until released,
// whatever presses are pending, and takes none of them.
KORVANE_STANDIN_EXPORT void standinLcdPress(int mask, int queries);
// The queries that pending presses of the mask still answer, their
// releases included.
KORVANE_STANDIN_EXPORT long long standinLcdComingQueries(int mask);
KORVANE_STANDIN_EXPORT void standinLcdHold(int mask, int held);
KORVANE_STANDIN_EXPORT long long standinLcdQueryCount(int mask);

// The next `calls` calls of the entry point of that kind (a StandinLcdCallKind)
// throw, as a library written in C++ may let an exception escape: logged with
// result -1, then thrown before they have any other effect. 0 clears.
KORVANE_STANDIN_EXPORT void standinLcdThrowFrom(int kind, int calls);
// The next `calls` calls of LogiLcdColorSetTitle, LogiLcdColorSetText,
// LogiLcdMonoSetText or LogiLcdIsConnected (by their StandinLcdCallKind)
// answer false and have no other effect, as a display that went away for a
// moment: the text is not written, the display is not seen. Logged with
// result 0. 0 clears; the other kinds are left alone.
KORVANE_STANDIN_EXPORT void standinLcdRefuseFrom(int kind, int calls);

// Run from inside an entry point, as a library's own callbacks are.
typedef void (*StandinLcdAction)(void* context);
// The next call of the entry point of that kind (a StandinLcdCallKind) runs
// `action(context)` first, on the calling thread and outside the stand-in's
// lock, before the call has any other effect: a display whose software does
// something of its own (such as shutting the plugin down) from inside a call.
// A null action clears; so does a reset.
KORVANE_STANDIN_EXPORT void standinLcdDuringNextCall(int kind, StandinLcdAction action, void* context);

// With logging off no calls are added to the log (benchmarks make millions);
// the totals, query counts and change count still run.
KORVANE_STANDIN_EXPORT void standinLcdSetLogging(int enabled);
KORVANE_STANDIN_EXPORT int standinLcdCallCount();
// Calls of one kind since the last reset, logged or not.
KORVANE_STANDIN_EXPORT long long standinLcdCallTotal(int kind);
// Returns 0 when no call has that index.
KORVANE_STANDIN_EXPORT int standinLcdGetCall(int index, StandinLcdCall* out);

// The text readers copy at most `capacity` units, add a terminating zero when
// there is room for it, and return the full length (-1 when there is no such
// call or line), so a caller can size its buffer with a first call.
KORVANE_STANDIN_EXPORT int standinLcdGetCallText(int index, char16_t* out, int capacity);
// `line` is 0..7 or STANDIN_LCD_TITLE; `rgb3`, if given, receives the colour.
KORVANE_STANDIN_EXPORT int standinLcdGetLine(int frame, int line, char16_t* out, int capacity, int* rgb3);
// The monochrome display's line 0..3, as standinLcdGetLine reads the colour one's.
KORVANE_STANDIN_EXPORT int standinLcdGetMonoLine(int frame, int line, char16_t* out, int capacity);

// Counts every entry-point call. Waiting returns the count as soon as it
// differs from `seen`, or when the timeout ends.
KORVANE_STANDIN_EXPORT unsigned long long standinLcdChangeCount();
KORVANE_STANDIN_EXPORT unsigned long long standinLcdWaitForChange(unsigned long long seen, int timeoutMs);

}  // extern "C"
