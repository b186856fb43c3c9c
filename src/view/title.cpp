#include "view/title.h"

#include "host/host_calls.h"
#include "messages/names.h"

std::optional<std::string> talkerTitle(const Snapshot& s, const TS3Functions& host) {
    for (std::size_t i = s.talkerCount; i-- > 0;) {
        char name[host::DISPLAY_NAME_BUFFER];
        if (host::displayName(host, s.talkers[i].handler, s.talkers[i].clientId, name) == host::ERROR_OK)
            return cleanName(name);
    }
    return std::nullopt;
}
