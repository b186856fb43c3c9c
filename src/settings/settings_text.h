// The settings file's text: lines of key=value, read into settings and
// rewritten with new ones. The file is the user's as much as the plugin's, so
// a rewrite changes only the values of the plugin's own keys and leaves every
// other byte as it found it.
//
// The keys and their values, exactly (spaces and tabs around either ignored):
//   private_messages=on|off   channel_messages=on|off   server_messages=on|off
//   pokes=on|off              message_stay=until_ok|10|30|60
//   other_tabs=shown|hidden
// A line whose first character past any spaces is '#' or ';' is a comment.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

namespace settings {

// Whether the bytes are well-formed UTF-8 throughout.
bool isUtf8(const std::string& bytes);

// The settings a file's text (UTF-8, a leading byte order mark allowed) holds.
// A key not in it keeps its default. A line that is not key=value, or a value
// the key does not take, leaves that setting as it was (its default, or what
// a line before set); a key set twice takes the later value. Each such line
// adds one warning naming it ("line 3 ..."). Lines of other keys are kept for
// the rewrite and pass without a warning: a later version may know them.
Settings readSettingsText(const std::string& text, std::vector<std::string>& warnings);

// The text again with the given settings. The first line of each of the
// plugin's keys gets the new value in place of the old (the rest of the line
// as it was); a later line of the same key goes, as it would only repeat it;
// keys the text lacks are appended. Every other line stays as it is and where
// it is, with its own line end; the appended lines end as the text's first
// line does (LF when it has none), and a leading byte order mark stays.
std::string rewriteSettingsText(const std::string& text, const Settings& settings);

}  // namespace settings
