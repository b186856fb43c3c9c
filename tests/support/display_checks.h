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
#include "view/layout.h"

namespace testsupport {

// One token per display call, separated by spaces: "T" title, "L<n>" text on
// line n, "M<n>" monochrome text on line n, "U" update, "I" init, "C"
// connected query, "B" button query, "S" shutdown. A whole drawing sequence then reads as one comparable
// string.
inline std::string callTrace(const std::vector<standin::Call>& calls, std::size_t from = 0) {
    std::string trace;
    for (std::size_t i = from; i < calls.size(); ++i) {
        const standin::Call& call = calls[i];
        if (!trace.empty())
            trace += ' ';
        switch (call.kind) {
            case standin::CallKind::Init:
                trace += 'I';
                break;
            case standin::CallKind::IsConnected:
                trace += 'C';
                break;
            case standin::CallKind::IsButtonPressed:
                trace += 'B';
                break;
            case standin::CallKind::Update:
                trace += 'U';
                break;
            case standin::CallKind::Shutdown:
                trace += 'S';
                break;
            case standin::CallKind::SetTitle:
                trace += 'T';
                break;
            case standin::CallKind::SetText:
                trace += 'L' + std::to_string(call.arg);
                break;
            case standin::CallKind::MonoSetText:
                trace += 'M' + std::to_string(call.arg);
                break;
        }
    }
    return trace;
}

inline ::testing::AssertionResult hasColour(const standin::Line& line, const Colour& expected) {
    if (line.red == expected.red && line.green == expected.green && line.blue == expected.blue)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour is (" << line.red << "," << line.green << "," << line.blue << "), expected ("
           << expected.red << "," << expected.green << "," << expected.blue << ")";
}

}  // namespace testsupport
