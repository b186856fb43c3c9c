// Where a test stands a screen with a selector: each such screen keeps a row
// of its own (the Menu's row, the log's entry, the Move Channels row).
#pragma once

#include <cstdint>

#include "model/ui_state.h"

namespace testsupport {

// The row `shown` reads; null for Help and the list, which have none.
inline std::int32_t* ownRow(UiState& ui, ScreenId shown) {
    switch (shown) {
        case screen::Menu:
            return &ui.menuRow;
        case screen::MessageLog:
            return &ui.logEntry;
        case screen::MoveChannels:
            return &ui.channelRow;
        case screen::Settings:
            return &ui.settingsRow;
        default:
            return nullptr;
    }
}

// `shown` on `row`; Help and the list, which keep none, leave every row on
// it, as any screen before them might have.
inline void placeRow(UiState& ui, ScreenId shown, std::int32_t row) {
    if (std::int32_t* own = ownRow(ui, shown)) {
        *own = row;
        return;
    }
    ui.menuRow = row;
    ui.logEntry = row;
    ui.channelRow = row;
    ui.settingsRow = row;
}

}  // namespace testsupport
