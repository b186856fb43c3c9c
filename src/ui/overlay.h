// The message overlay at the bottom of the display and the line layout that
// keeps the screens above it.
#pragma once

#include <cstddef>
#include <string_view>

#include "ui/ui_state.h"

struct Plugin;

// Text is cut into display lines at fixed byte positions.
constexpr std::size_t MESSAGE_LINE_BYTES = 29;

// Writes a line when its number lies on the display; false when skipped.
bool drawLine(Plugin& p, int line, std::string_view text, const Colour& colour);
bool drawLine(Plugin& p, int line, const char16_t* text, const Colour& colour);
void drawTitle(Plugin& p, std::string_view text, const Colour& colour);

// Blanks the lines above the shown message (all eight when none is shown).
void clearFreeLines(Plugin& p);

void showMessage(Plugin& p, std::string_view sender, std::string_view text, std::string_view suffix);
