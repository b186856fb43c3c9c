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
// A screen is about to write lines 0 to lineCount - 1. A shown message that
// has a line among them ends now, before anything is drawn: no line is kept
// for it any more, so the screen draws as it would with no message and leaves
// nothing of the message where it was. Ending it first, rather than when its
// first line is overwritten, also makes a second drawing of the same screen
// show what the first showed, which lets the queue merge repeated redraws.
void claimLines(PluginState& p, int lineCount);

// Blanks the lines above the shown message (all eight when none is shown).
void clearFreeLines(PluginState& p);

// The message overlay: the header (sender and suffix, never cut) above the
// text's lines at the bottom of the display, or below the Message Log page's
// top lines. Draws only kept lines; the text's other lines fall off the
// display anyway.
void showMessage(PluginState& p, std::string_view sender, const KeptText& text, std::string_view suffix);
// The same for a text kept here and now, as error messages are.
void showMessage(PluginState& p, std::string_view sender, std::string_view text, std::string_view suffix);
