// Which screen is shown and the row each screen with a selector stands on:
// what the buttons and the screens keep between two frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_functions.h"

using ScreenId = std::uint32_t;

namespace screen {
constexpr ScreenId Help = 1;
constexpr ScreenId ChannelClientList = 2;
constexpr ScreenId MoveChannels = 3;
constexpr ScreenId Menu = 4;
constexpr ScreenId MessageLog = 5;
constexpr ScreenId Settings = 6;
}  // namespace screen

// The plugin thread writes it (button actions, and what a drawing learns),
// and the server's error event the refused move's reason, always under the
// model's lock, so a snapshot reads it whole.
struct UiState {
    ScreenId screen = screen::Help;
    // The Menu's highlighted row.
    std::int32_t menuRow = 0;
    // The Settings screen's highlighted row.
    std::int32_t settingsRow = 0;
    // The Message Log's entry shown, 0 the oldest.
    std::int32_t logEntry = 0;
    // The highlighted row of the Move Channels page `channelPage`.
    std::int32_t channelRow = 0;
    std::int32_t channelPage = 0;
    // Move Channels was opened and is to show the user's own channel: the
    // next drawing, which can ask the client where the user is, puts the
    // page and row there (on page 0, row 0 when it cannot tell), and its
    // write-back clears this.
    bool openOnOwnChannel = false;
    // The channel highlighted by the last drawing of Move Channels, and the
    // connection (the tab) it was drawn for; 0 when that drawing highlighted
    // none. OK moves nowhere else, and only while that tab is still the one
    // the client shows: a channel ID names another channel on another server.
    uint64 selectedChannelId = 0;
    uint64 selectedChannelHandler = 0;
    // The last drawing of the Channel Client List found its tab without a
    // server (status 0): the list says so, and Down there has no microphone
    // to toggle.
    bool listWithoutServer = false;
    // A refused move, shown on the list until the next button action or
    // screen change.
    bool moveError = false;
    // The server's reason for a move it refused after the client sent it,
    // shown in the same place as long as the connection it came from is the
    // tab the user looks at. Written by the server's error event too, which
    // makes the text before it takes the lock.
    std::shared_ptr<const std::string> moveErrorText;
    uint64 moveErrorHandler = 0;
};
