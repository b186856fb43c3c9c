// What the plugin asked of the client stand-in, read back for checks.
#pragma once

#include <cstddef>
#include <vector>

#include "client/client_standin.h"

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

}  // namespace testsupport
