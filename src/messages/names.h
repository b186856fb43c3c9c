// Names as the display shows them: of senders, nicknames, channels and the
// talker in the title. A name carries no markup, but may carry control
// characters: a tab and a line break each show as one space, so the words
// on either side stay apart; the others (below 0x20, and 0x7F) are not shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string cleanName(std::string_view name);

// The same of a NUL-terminated name, of which at most `keptBytes` bytes of
// what is shown are kept, cut between characters; reads no further into the
// name than that takes. A null name reads as empty.
std::string cleanName(const char* name, std::size_t keptBytes = SIZE_MAX);
