// A text message or poke arriving: it goes into the log and onto the display.
#pragma once

#include <string>
#include <string_view>

#include "messages/message_lines.h"

struct PluginState;

// Drops the oldest log entry, stores the message as the newest and shows it.
void recordMessage(PluginState& p, std::string sender, const KeptText& text, std::string_view suffix);
