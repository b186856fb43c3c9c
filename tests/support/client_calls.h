// What the plugin asked of the client stand-in, read back for checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"

namespace testsupport {

// The connection of every call of that member, in order.
inline std::vector<uint64> handlersAsked(int member) {
    std::vector<uint64> handlers;
    for (const clientstandin::Call& call : clientstandin::calls(member))
        handlers.push_back(call.handler);
    return handlers;
}

// Where in `calls` that member was first called; calls.size() when never.
inline std::size_t firstCall(const std::vector<clientstandin::Call>& calls, int member) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].member == member)
            return i;
    }
    return calls.size();
}

// The user's own flags as clientRequests() names them.
inline std::string flagName(uint64 flag) {
    if (flag == host::CLIENT_INPUT_MUTED)
        return "mic";
    if (flag == host::CLIENT_OUTPUT_MUTED)
        return "speaker";
    if (flag == host::CLIENT_AWAY)
        return "away";
    return "flag " + std::to_string(flag);
}

// The requests that change something in the client, in order, as "move 7 to
// 12" or "mic := 1". A move goes with an empty password and no return code;
// anything else is spelled out.
inline std::string clientRequests() {
    std::string requests;
    for (const clientstandin::Call& call : clientstandin::calls()) {
        std::string request;
        if (call.member == host::requestClientMove) {
            request = "move " + std::to_string(call.args[0]) + " to " + std::to_string(call.args[1]);
            if (call.text != std::string())
                request += " with password " + (call.text ? "'" + *call.text + "'" : std::string("null"));
            if (call.returnCode)
                request += " with return code '" + *call.returnCode + "'";
        } else if (call.member == host::setClientSelfVariableAsInt) {
            request =
                flagName(call.args[0]) + " := " + std::to_string(static_cast<std::int64_t>(call.args[1]));
        } else {
            continue;
        }
        if (!requests.empty())
            requests += ", ";
        requests += request;
    }
    return requests;
}

}  // namespace testsupport
