// The message overlay: the header (the sender, cut so that the suffix stays)
// above at most OVERLAY_TEXT_LINES text lines at the bottom of the display,
// or below the Message Log page's top lines; on the monochrome display its
// header and first lines in place of the screen's rows.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "messages/message_lines.h"
#include "present/frame.h"
#include "view/layout.h"

// The header's line, always on the display.
int messageTop(const KeptText& text, bool onLogPage);
void renderMessage(std::string_view sender, const KeptText& text, std::string_view suffix, bool onLogPage,
                   Frame& frame);
// The monochrome display's lines 1 to 3 for a message or a log entry: its
// header, then its first display lines, laid out for the monochrome width,
// so no character inside a line it shows is lost.
void renderMonoMessage(std::string_view sender, const KeptText& text, std::string_view suffix,
                       std::array<std::string, MONO_ROWS>& rows);
