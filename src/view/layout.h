// Where the screens put things on the displays: the conventions every screen
// lays its lines out by.
#pragma once

#include <cstddef>

#include "lcd/lcd_api.h"
#include "messages/message_lines.h"

// The display's eight text lines, as every screen lays them out.
constexpr int LAST_LINE = lcd::LINE_COUNT - 1;
// A message ends on the last line; a one-line message has its header above it.
constexpr int OVERLAY_HEADER_LINE = LAST_LINE - 1;
// The Message Log page shows its entry from here down, below its two lines.
constexpr int LOG_FIRST_LINE = 2;
// A message's own lines are laid out in display lines of
// MESSAGE_LINE_COLUMNS columns here (messages/message_lines.h, where the
// model keeps what the widest layout shows), and every row the screens draw
// fits as many.
constexpr std::size_t ROW_COLUMNS = MESSAGE_LINE_COLUMNS;
// The title bar's font is larger: fewer columns fit.
constexpr std::size_t TITLE_COLUMNS = 24;
// The overlay's text lines below its header; a longer text shows its first
// lines and the ellipsis on the last of them.
constexpr int OVERLAY_TEXT_LINES = 6;
// The monochrome display's rows below its title.
constexpr int MONO_ROWS = lcd::MONO_LINE_COUNT - 1;
