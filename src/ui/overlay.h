// The message overlay at the bottom of the display and the line layout that
// keeps the screens above it.
#pragma once

#include <cstddef>
#include <string_view>

#include "messages/message_lines.h"
#include "ui/ui_state.h"

struct PluginState;

// Writes a line when its number lies on the display; false when skipped.
bool drawLine(PluginState& p, int line, std::string_view text, const Colour& colour);
bool drawLine(PluginState& p, int line, const char16_t* text, const Colour& colour);
void drawTitle(PluginState& p, std::string_view text, const Colour& colour);
// A screen's own line. A screen that writes over any line of the shown message
// ends the message: no line is kept for it any more, so the next screen blanks
// what is left of it instead of keeping it below.
bool drawScreenLine(PluginState& p, int line, std::string_view text, const Colour& colour);

// Blanks the lines above the shown message (all eight when none is shown).
void clearFreeLines(PluginState& p);

// The message overlay: the header (sender and suffix, never cut) above the
// text's lines at the bottom of the display, or below the Message Log page's
// top lines. Draws only kept lines; the text's other lines fall off the
// display anyway.
void showMessage(PluginState& p, std::string_view sender, const KeptText& text, std::string_view suffix);
// The same for a text kept here and now, as error messages are.
void showMessage(PluginState& p, std::string_view sender, std::string_view text, std::string_view suffix);
