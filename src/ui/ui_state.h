// The interface state every screen, the plugin thread and the client's events
// share, and the display conventions (screens, colours, lines) they draw with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "messages/message_lines.h"

using ScreenId = std::uint32_t;

namespace screen {
constexpr ScreenId Help = 1;
constexpr ScreenId ChannelClientList = 2;
constexpr ScreenId MoveChannels = 3;
constexpr ScreenId Menu = 4;
constexpr ScreenId MessageLog = 5;
}  // namespace screen

// The display's eight text lines, as every screen lays them out.
constexpr int LAST_LINE = lcd::LINE_COUNT - 1;
// A message ends on the last line; a one-line message has its header above it.
constexpr int OVERLAY_HEADER_LINE = LAST_LINE - 1;
// The Message Log page shows its entry from here down, below its two lines.
constexpr int LOG_FIRST_LINE = 2;
// Message text is cut into display lines of MESSAGE_LINE_COLUMNS columns
// (messages/message_lines.h, where the log and the model keep them too), and
// every row the screens draw fits as many.
constexpr std::size_t ROW_COLUMNS = MESSAGE_LINE_COLUMNS;
// The title bar's font is larger: fewer columns fit.
constexpr std::size_t TITLE_COLUMNS = 24;
// The overlay's text lines below its header; a longer text shows its first
// lines and the ellipsis on the last of them.
constexpr int OVERLAY_TEXT_LINES = 6;

struct Colour {
    int red;
    int green;
    int blue;
};

inline bool operator==(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const Colour& a, const Colour& b) {
    return !(a == b);
}

namespace colour {
constexpr Colour titleRed{204, 0, 0};
constexpr Colour white{255, 255, 255};
constexpr Colour listBlue{105, 170, 219};
constexpr Colour headerTeal{116, 166, 166};
constexpr Colour hintBlue{73, 150, 255};
}  // namespace colour

// What the buttons and the screens keep between two frames. The plugin thread
// writes it (button actions, and what a drawing learns), and the server's
// error event the refused move's reason, always under the model's lock, so a
// snapshot reads it whole.
struct UiState {
    ScreenId screen = screen::Help;
    std::int32_t selector = 0;
    std::int32_t channelPage = 0;
    // The channel highlighted by the last drawing of Move Channels; 0 when that
    // drawing highlighted none. OK moves nowhere else.
    uint64 selectedChannelId = 0;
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
