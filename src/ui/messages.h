// A text message or poke arriving: it goes into the log and onto the display.
#pragma once

#include <string>
#include <string_view>

struct PluginState;

// Drops the oldest log entry, stores the message as the newest and shows it.
void recordMessage(PluginState& p, std::string sender, std::string text, std::string_view suffix);
