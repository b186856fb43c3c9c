// The client calls the exports on threads it made itself, which the plugin's
// C++ runtime knows nothing of: a pool of them, or a new one for a task.
// Whatever the plugin needs of such a thread it gives back before the call
// returns, so that its memory does not grow with the client's threads. The
// Windows runtime keeps a record of each such thread that asks it which
// thread it is, or joins another; the plugin asks the system instead.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "support/plugin_fixture.h"
#include "support/system.h"

namespace {

constexpr std::size_t THREADS = 200;
// What a run may keep once, however many threads it used: the runtime's
// record of a thread is some 500 bytes, so growth with the threads shows
// many times over this.
constexpr std::size_t SLACK_BYTES = 4096;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
constexpr bool HEAP_TELLS = true;
#else
// glibc gives threads that are alive at once arenas of their own, and counts
// each arena's own bookkeeping as in use: the heap grows with such threads
// whatever they do. The sanitizers count allocations alone.
constexpr bool HEAP_TELLS = false;
#endif

class ClientThreadsTest : public testsupport::PluginTest {
  protected:
    void SetUp() override {
        if (!HEAP_TELLS)
            GTEST_SKIP() << "the heap's figure grows with the threads alive at once here";
        PluginTest::SetUp();
    }

    void setUpClient() override {
        ASSERT_TRUE(clientstandin::setConnectionStatus(1, host::STATUS_ESTABLISHED));
        ASSERT_TRUE(clientstandin::addChannel(1, 10, "Lobby"));
        ASSERT_TRUE(clientstandin::addClient(1, 1, "Me", 10));
        ASSERT_TRUE(clientstandin::addClient(1, 5, "Ana", 10));
        // The stand-ins keep every call they log: only the plugin's memory
        // is to count.
        clientstandin::setCallLogging(false);
        display.setLogging(false);
    }

    void startHere() {
        plugin.setFunctionPointers(clientstandin::functionTable());
        if (plugin.init() != 0)
            ++refusedStarts;
    }

    // Ana starts and stops talking.
    void talk() const {
        plugin.onTalkStatusChangeEvent(1, host::TALK_STATUS_TALKING, 0, 5);
        plugin.onTalkStatusChangeEvent(1, 0, 0, 5);
    }

    // The heap's growth across THREADS of the client's threads each doing
    // `work`, after the same work as often on the test's own thread: what
    // it keeps however many threads do it (the client stand-in keeps the
    // last few hundred blocks it took back) is not the threads'. A record
    // that a thread leaves behind goes to a pool for the next thread to
    // reuse, so each case runs in a process of its own.
    ::testing::AssertionResult keepsNothingPerThread(const std::function<void()>& work) {
        std::size_t made = 0;
        std::size_t before = 0;
        std::size_t after = 0;
        {
            // Shutdown's lines, ended before a failure is told.
            testsupport::StdoutCapture capture;
            for (std::size_t calls = 0; calls < THREADS; ++calls)
                work();
            before = testsupport::heapBytesInUse();
            made = testsupport::runOnSystemThreads(THREADS, work);
            after = testsupport::heapBytesInUse();
        }
        if (made != THREADS)
            return ::testing::AssertionFailure() << "only " << made << " threads could be made";
        if (refusedStarts != 0)
            return ::testing::AssertionFailure() << refusedStarts << " start-ups failed";
        if (after >= before + SLACK_BYTES)
            return ::testing::AssertionFailure()
                   << "the heap kept " << (after - before) / THREADS << " bytes a thread";
        return ::testing::AssertionSuccess();
    }

    std::atomic<int> refusedStarts{0};
};

// Catches an export that asks the runtime which thread calls it: the events
// take the model's lock (whose holder debug builds note), shutdown the
// display's (noting its holder) and looks whether it runs on the plugin
// thread.
TEST_F(ClientThreadsTest, EventsAndAShutdownOfAPluginNotStartedKeepNothing) {
    EXPECT_TRUE(keepsNothingPerThread([this] {
        talk();
        plugin.shutdown();
    }));
}

// Catches as well start-up drawing through the cut client table, and a
// shutdown that joins the plugin thread as the runtime does.
TEST_F(ClientThreadsTest, AWholeSessionKeepsNothing) {
    EXPECT_TRUE(keepsNothingPerThread([this] {
        startHere();
        talk();
        plugin.shutdown();
    }));
}

}  // namespace
