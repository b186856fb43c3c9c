// The message overlay: the header (the sender, cut so that the suffix stays)
// above at most OVERLAY_TEXT_LINES text lines at the bottom of the display,
// or below the Message Log page's top lines; on the monochrome display its
// header and first lines in place of the screen's rows.
#pragma once

#include <string>
#include <string_view>

#include "messages/message_lines.h"
#include "model/model.h"
#include "present/frame.h"
#include "view/layout.h"

// The header's line, always on the display.
int messageTop(const KeptText& text, bool onLogPage);
void renderMessage(std::string_view sender, const KeptText& text, std::string_view suffix, bool onLogPage,
                   Frame& frame);
// The monochrome display's lines 1 to 3 for a message: its header, then its
// first lines.
void renderMonoMessage(const ShownMessage& message, std::array<std::string, MONO_ROWS>& rows);
