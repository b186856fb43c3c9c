// Checks on what the display stand-in recorded and shows, for unit and
// end-to-end tests alike.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "display/display_control.h"
#include "model/ui_state.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "view/layout.h"

namespace testsupport {

// The letter of a display call in a trace: "T" title, "L" text, "M"
// monochrome text, "U" update, "I" init, "C" connected query, "B" button
// query, "S" shutdown.
inline const char* callToken(standin::CallKind kind) {
    switch (kind) {
        case standin::CallKind::Init:
            return "I";
        case standin::CallKind::IsConnected:
            return "C";
        case standin::CallKind::IsButtonPressed:
            return "B";
        case standin::CallKind::Update:
            return "U";
        case standin::CallKind::Shutdown:
            return "S";
        case standin::CallKind::SetTitle:
            return "T";
        case standin::CallKind::SetText:
            return "L";
        case standin::CallKind::MonoSetText:
            return "M";
    }
    return "?";
}

// One token per display call, separated by spaces, the lines written with
// their number ("L3", "M0"). A whole drawing sequence then reads as one
// comparable string.
inline std::string callTrace(const std::vector<standin::Call>& calls, std::size_t from = 0) {
    std::string trace;
    for (std::size_t i = from; i < calls.size(); ++i) {
        const standin::Call& call = calls[i];
        if (!trace.empty())
            trace += ' ';
        trace += callToken(call.kind);
        if (call.kind == standin::CallKind::SetText || call.kind == standin::CallKind::MonoSetText)
            trace += std::to_string(call.arg);
    }
    return trace;
}

// The calls of `calls` logged after `ns`, in order.
inline std::vector<standin::Call> callsAfter(const std::vector<standin::Call>& calls, long long ns) {
    std::vector<standin::Call> after;
    for (const standin::Call& call : calls) {
        if (call.timeNs > ns)
            after.push_back(call);
    }
    return after;
}

// What the display shows, or was given but not yet shown, as one frame.
inline Screenful visibleScreenful(const standin::Display& display) {
    Screenful frame;
    frame[0] = standin::toUtf8(display.visibleTitle().text);
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        frame[1 + line] = standin::toUtf8(display.visible(line).text);
    return frame;
}
inline Screenful writtenScreenful(const standin::Display& display) {
    Screenful frame;
    frame[0] = standin::toUtf8(display.writtenTitle().text);
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        frame[1 + line] = standin::toUtf8(display.written(line).text);
    return frame;
}

// A frame as a failure message shows it, a line a row.
inline std::string describe(const std::string& title, const Lines& lines) {
    std::string text = "title \"" + title + "\"\n";
    for (int line = 0; line < lcd::LINE_COUNT; ++line)
        text += std::to_string(line) + ": \"" + lines[line] + "\"\n";
    return text;
}

inline ::testing::AssertionResult hasColour(const standin::Line& line, const Colour& expected) {
    if (line.red == expected.red && line.green == expected.green && line.blue == expected.blue)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour is (" << line.red << "," << line.green << "," << line.blue << "), expected ("
           << expected.red << "," << expected.green << "," << expected.blue << ")";
}

}  // namespace testsupport
