// End-to-end tests that start on Lobby's list: connection 1 on its server,
// Ana (client 5) beside the own client (1) in Lobby (channel 10), so the
// list shows "Lobby (2)". Also how such a test shuts the plugin down from
// inside one of the plugin's own calls, as a client may.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "host/host_functions.h"
#include "support/client_setup.h"
#include "support/plugin_fixture.h"
#include "support/system.h"

namespace testsupport {

class LobbyListTest : public PluginTest {
  protected:
    void setUpClient() override {
        ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(addLobby(1, 1, 10, {{5, "Ana"}}));
    }
};

// Whether the shutdown returned, and when, on the clock of both stand-ins'
// logs.
struct InsideShutdown {
    std::promise<void> returned;
    std::atomic<std::int64_t> returnedNs{0};
};

// What the call the client shuts the plugin down from runs.
inline std::function<void()> shutDownFromInside(const clientstandin::PluginModule& plugin,
                                                InsideShutdown& shutdown) {
    return [&plugin, &shutdown] {
        StdoutCapture quiet;
        plugin.shutdown();
        shutdown.returnedNs = clientstandin::nowNs();
        shutdown.returned.set_value();
    };
}

}  // namespace testsupport
