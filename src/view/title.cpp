/*
 * Picks the talker that the title names and lays out its text and colour. The TalkerTitle that
 * talkerTitle finds is what titleText and titleColour work from, so one look-up serves both.
 */
#include "view/title.h"

#include <algorithm>

#include "host/host_calls.h"
#include "messages/columns.h"
#include "messages/names.h"
#include "messages/text.h"

std::optional<TalkerTitle> talkerTitle(const Snapshot& s, const TS3Functions& host) {
    // Goes from the last talker back, and a name that cannot be read gives way to the one before
    // it.
    for (std::size_t i = s.talkerCount; i-- > 0;) {
        const Talker& talker = s.talkers[i];
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(host, talker.handler, talker.clientId, name) == host::ERROR_OK)
            return TalkerTitle{cleanName(name), talker.whisper, s.talkerTotal - 1};
    }
    return std::nullopt;
}

std::string titleText(const TalkerTitle& talker, std::size_t columns, std::string_view tail) {
    const std::string whisper = talker.whisper ? WHISPER_TAG : "";
    const std::string kept = whisper + std::string(tail);
    if (talker.others == 0)
        return fitName(talker.name, kept, columns);
    // At most TALKERS_KEPT: the count is never cut.
    const std::string counted =
        whisper + " +" + numberText(static_cast<std::int32_t>(talker.others)) + std::string(tail);
    // With a 10-column name, " +2" and no tail, the least is 4 + 3, so below 7 columns the count
    // goes.
    const std::size_t nameLeast = std::min(textColumns(talker.name), TITLE_NAME_LEAST_COLUMNS + 1);
    if (nameLeast + textColumns(counted) <= columns)
        return fitName(talker.name, counted, columns);
    return fitName(talker.name, kept, columns);
}

Colour titleColour(const TalkerTitle& talker) {
    return talker.whisper ? colour::whisperYellow : colour::white;
}
