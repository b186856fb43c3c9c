// The client's side of a locking test, on a thread of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace testsupport {

// A plugin that deadlocks with the client leaves that thread stuck for good
// with the client's lock held, and the plugin thread stuck with the plugin's:
// no later test could start or stop the plugin, so the run ends here instead
// of hanging.
inline void runOnClientThread(const std::function<void()>& work, std::chrono::seconds limit) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread client([&work, &done] {
        work();
        done.set_value();
    });
    if (finished.wait_for(limit) == std::future_status::timeout) {
        ADD_FAILURE() << "the client's thread did not finish: the plugin deadlocked with the client";
        std::fflush(stdout);
        client.detach();
        std::_Exit(EXIT_FAILURE);
    }
    client.join();
}

}  // namespace testsupport
