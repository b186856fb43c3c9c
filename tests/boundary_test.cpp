// Nothing escapes the plugin's boundary: exports return and the plugin thread
// carries on when memory runs out or the display library throws, and a
// shutdown the client calls from inside a client call the plugin thread made
// neither crashes nor waits for itself.
//
// Memory runs out on purpose: this binary replaces operator new, and inside an
// armed window every allocation from the nth one on fails. Natively the loaded
// plugin module allocates through it as well; a Windows DLL has its own, so
// there only the procedures linked into this binary meet the failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "lcd/lcd_api.h"
#include "loader/module.h"
#include "model/settle.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"
#include "support/expected_screens.h"
#include "support/plugin_fixture.h"
#include "support/system.h"
#include "support/ui_rows.h"
#include "support/unit_fixture.h"
#include "view/render.h"

namespace {

enum class Armed { No, ThisThread, OtherThreads };

std::atomic<Armed> armed{Armed::No};
std::atomic<std::thread::id> armingThread{};
std::atomic<long> firstFailure{0};
std::atomic<long> counted{0};
std::atomic<long> failed{0};
std::mutex failureMutex;
std::condition_variable failure;

bool failsHere() {
    const Armed mode = armed.load();
    if (mode == Armed::No)
        return false;
    if ((std::this_thread::get_id() == armingThread.load()) != (mode == Armed::ThisThread))
        return false;
    if (++counted < firstFailure.load())
        return false;
    ++failed;
    std::lock_guard<std::mutex> lock(failureMutex);
    failure.notify_all();
    return true;
}

// Out of line, so the compiler does not pair a replaced operator delete with
// the malloc behind operator new and take the pair for a mismatch.
[[gnu::noinline]] void* allocate(std::size_t size) noexcept {
    if (failsHere())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

[[gnu::noinline]] void release(void* block) noexcept {
    std::free(block);
}

// Allocations on the chosen threads fail from the nth one on until the window
// closes.
class MemoryRunsOut {
  public:
    MemoryRunsOut(long nth, Armed where) {
        counted = 0;
        failed = 0;
        firstFailure = nth;
        armingThread = std::this_thread::get_id();
        armed = where;
    }
    ~MemoryRunsOut() { armed = Armed::No; }
    MemoryRunsOut(const MemoryRunsOut&) = delete;
    MemoryRunsOut& operator=(const MemoryRunsOut&) = delete;

    static long failures() { return failed.load(); }
    // Until an allocation has failed on the armed threads.
    static bool waitForFailure(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(failureMutex);
        return failure.wait_for(lock, limit, [] { return failed.load() > 0; });
    }
};

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void operator delete(void* block) noexcept {
    release(block);
}

void operator delete[](void* block) noexcept {
    release(block);
}

void operator delete(void* block, std::size_t) noexcept {
    release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}

namespace {

using namespace std::chrono_literals;
using testsupport::utf8;

constexpr uint64 HANDLER = 1;
constexpr uint64 LOBBY = 10;
// Long enough for every copy and every display line to need the heap.
const std::string LONG_TEXT(120, 'x');

void buildLobby() {
    ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, host::STATUS_ESTABLISHED));
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "A lobby with a long name for the heap"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 1, "You", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 2, "Somebody with a long display name", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 3, "Somebody else with a long display name", LOBBY));
}

// --- The model and the frames, on a record of this binary ---

class FailedAllocationTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override {
        ASSERT_TRUE(useConnection(HANDLER, host::STATUS_DISCONNECTED, 1));
        buildLobby();
        // The stand-ins record calls on the heap too; a record that failed
        // after a list was handed out would look like a leak of the plugin's.
        clientstandin::setCallLogging(false);
        display.setLogging(false);
    }

    // What the plugin thread does with a change: renders it, and abandons a
    // frame that memory running out interrupts.
    void renderChanges() { pauseRendering(p, std::chrono::milliseconds(0)); }

    void showScreen(ScreenId screenId, std::int32_t selector) {
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.screen = screenId;
            testsupport::placeRow(p.model.ui, screenId, selector);
            redrawScreen(p.model);
        }
        p.wake.changed = true;
    }

    static std::vector<std::function<void(Plugin&)>> everyKind() {
        return {
            [](Plugin& p) { connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED); },
            [](Plugin& p) { clientMoved(p, HANDLER, 0, 1); },
            [](Plugin& p) { talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, 2); },
            [](Plugin& p) {
                messageArrived(p, "A sender whose name is long", LONG_TEXT.c_str(), " - Private");
            },
            [](Plugin& p) { showOwnMessage(p, "Error", LONG_TEXT.c_str()); },
            [](Plugin& p) { currentConnectionChanged(p, HANDLER); },
            [](Plugin& p) { connectStatusChanged(p, HANDLER, host::STATUS_DISCONNECTED); },
        };
    }
};

// Each event applied and rendered with memory running out from its first
// allocation on, then from each later one, until one gets through whole.
TEST_F(FailedAllocationTest, EventsAndFramesSurviveEveryFailedAllocation) {
    for (const auto& event : everyKind()) {
        for (long nth = 1;; ++nth) {
            long failures = 0;
            {
                MemoryRunsOut window(nth, Armed::ThisThread);
                event(p);
                EXPECT_NO_THROW(renderChanges());
                failures = MemoryRunsOut::failures();
            }
            if (failures == 0)
                break;
            ASSERT_LT(nth, 200) << "the allocations never end";
        }
    }
    // Every list handed out came back (checked at the end), and the record
    // still works: the channel list is drawn whole.
    connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
    renderChanges();
    EXPECT_EQ(visibleTitle(), "--");
    EXPECT_EQ(visibleText(0), "A lobby with a long name\u2026 (3)");
    EXPECT_EQ(visibleText(1), "   Somebody with a long disp\u2026");
    EXPECT_EQ(visibleText(2), "   Somebody else with a long\u2026");
}

// A message is shown and logged whole or not at all.
TEST_F(FailedAllocationTest, AMessageThatCannotBeCopiedIsLostWhole) {
    for (long nth = 1;; ++nth) {
        const MessageRef before = p.model.message;
        const LogEntryRef newest = p.model.log.back();
        const std::string text = LONG_TEXT + std::to_string(nth);
        long failures = 0;
        {
            MemoryRunsOut window(nth, Armed::ThisThread);
            messageArrived(p, "Sender", text.c_str(), " - Private");
            failures = MemoryRunsOut::failures();
        }
        if (failures == 0) {
            ASSERT_NE(p.model.message, before);
            EXPECT_EQ(p.model.message->text.bytes, keepText(text).bytes);
            ASSERT_TRUE(p.model.log.back());
            EXPECT_EQ(p.model.log.back()->sender, "Sender");
            break;
        }
        EXPECT_EQ(p.model.message, before) << "from allocation " << nth;
        EXPECT_EQ(p.model.log.back(), newest) << "from allocation " << nth;
        ASSERT_LT(nth, 50);
    }
}

// A frame abandoned part way may have written lines it never made visible;
// the next frame must not let them show, however little it changes itself.
TEST_F(FailedAllocationTest, AnAbandonedFrameLeavesNothingForTheNextToShow) {
    for (long nth = 1;; ++nth) {
        SCOPED_TRACE("from allocation " + std::to_string(nth));
        showScreen(screen::Menu, 0);
        renderChanges();
        ASSERT_EQ(visibleTitle(), "Menu");
        long failures = 0;
        {
            showScreen(screen::Help, 0);
            MemoryRunsOut window(nth, Armed::ThisThread);
            renderChanges();
            failures = MemoryRunsOut::failures();
        }
        // The next frame differs from the Menu shown before only in two rows.
        showScreen(screen::Menu, 1);
        renderChanges();
        const testsupport::Lines menu = testsupport::menuLines(1);
        EXPECT_EQ(visibleTitle(), "Menu");
        for (int line = 0; line < lcd::LINE_COUNT; ++line)
            EXPECT_EQ(visibleText(line), menu[line]) << "line " << line;
        if (failures == 0)
            break;
        ASSERT_LT(nth, 200) << "the allocations never end";
    }
}

// --- The loaded module ---

class BoundaryTest : public testsupport::PluginTest {
  protected:
    void setUpClient() override { buildLobby(); }

    // A poke shown at the bottom proves the plugin thread still serves events.
    ::testing::AssertionResult servesEvents(const std::string& text) {
        plugin.onClientPokeEvent(HANDLER, 2, "Marker", "uid", text.c_str(), 0);
        if (display.waitUntil([&] { return visibleText(7) == text; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the poke '" << text << "' was never shown";
    }
};

#ifdef _WIN32
#define NATIVE_ONLY() GTEST_SKIP() << "the Windows DLL does not allocate through this binary"
#else
#define NATIVE_ONLY() (void)0
#endif

TEST_F(BoundaryTest, EventExportsReturnWhenMemoryRunsOut) {
    NATIVE_ONLY();
    ASSERT_EQ(start(), 0);
    const std::string name = "A sender whose name is long";
    for (long nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        MemoryRunsOut window(nth, Armed::ThisThread);
        EXPECT_NO_THROW({
            EXPECT_EQ(plugin.onTextMessageEvent(HANDLER, 1, 1, 2, name.c_str(), "uid", LONG_TEXT.c_str(), 0),
                      0);
            EXPECT_EQ(plugin.onClientPokeEvent(HANDLER, 2, name.c_str(), "uid", LONG_TEXT.c_str(), 0), 0);
            plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_ESTABLISHED, 0);
            plugin.onTalkStatusChangeEvent(HANDLER, host::TALK_STATUS_TALKING, 0, static_cast<anyID>(nth));
            plugin.onClientMoveEvent(HANDLER, 2, 0, LOBBY, 0, "");
            plugin.currentServerConnectionChanged(HANDLER);
        });
    }

    // Without memory for its texts a message is lost, not half kept.
    {
        MemoryRunsOut window(1, Armed::ThisThread);
        plugin.onTextMessageEvent(HANDLER, 1, 1, 2, "Lost", "uid", "never queued", 0);
        EXPECT_GT(MemoryRunsOut::failures(), 0);
    }
    EXPECT_TRUE(servesEvents("after the failures"));
    for (const standin::Call& call : display.calls())
        EXPECT_NE(utf8(call.text), "never queued");
}

TEST_F(BoundaryTest, StartAndShutdownReturnWhenMemoryRunsOut) {
    NATIVE_ONLY();
    const TS3Functions table = clientstandin::functionTable();
    for (long nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        testsupport::StdoutCapture capture;
        // Checked once the window is closed: reporting a failure needs memory.
        int thrownAt = 0;
        int started = -1;
        {
            MemoryRunsOut window(nth, Armed::ThisThread);
            try {
                thrownAt = 1;
                plugin.setFunctionPointers(table);
                thrownAt = 2;
                started = plugin.init();
                thrownAt = 3;
                plugin.shutdown();
                thrownAt = 0;
            } catch (...) {
            }
        }
        EXPECT_EQ(thrownAt, 0) << "1: setFunctionPointers, 2: init, 3: shutdown threw";
        // The first is the talkers' room, without which start-up starts nothing.
        EXPECT_EQ(started, nth == 1 ? 1 : 0);
        EXPECT_EQ(capture.text(), "PLUGIN: shutdown\n");
    }
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(servesEvents("started again"));
}

TEST_F(BoundaryTest, ThePluginThreadSurvivesFailedAllocations) {
    NATIVE_ONLY();
    ASSERT_EQ(start(), 0);
    clientstandin::setCallLogging(false);
    display.setLogging(false);

    // An event the thread applies, and a button pass.
    const std::vector<std::function<void()>> work = {
        [&] { plugin.onConnectStatusChangeEvent(HANDLER, host::STATUS_ESTABLISHED, 0); },
        [&] { plugin.onClientPokeEvent(HANDLER, 2, "Sender", "uid", LONG_TEXT.c_str(), 0); },
        [&] { display.press(lcd::BUTTON_MENU); },
    };
    for (std::size_t i = 0; i < work.size(); ++i) {
        SCOPED_TRACE("work " + std::to_string(i));
        {
            MemoryRunsOut window(1, Armed::OtherThreads);
            work[i]();
            ASSERT_TRUE(MemoryRunsOut::waitForFailure(10s));
        }
        EXPECT_TRUE(servesEvents("still serving " + std::to_string(i)));
    }
    ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
    EXPECT_EQ(visibleTitle(), "Menu");
}

// --- A display library that throws ---

// At start-up a library that throws is one without a display: init refuses as
// it does when none is connected, and starts as usual once the library behaves.
TEST_F(BoundaryTest, AnExceptionFromTheDisplayAtStartUpStaysInInit) {
    for (standin::CallKind kind : {standin::CallKind::Init, standin::CallKind::IsConnected}) {
        SCOPED_TRACE(kind == standin::CallKind::Init ? "LogiLcdInit" : "LogiLcdIsConnected");
        display.reset();
        clientstandin::clearCalls();
        display.throwFrom(kind);
        const std::size_t threadsBefore = testsupport::threadCount();
        testsupport::StdoutCapture output;
        int result = -1;
        EXPECT_NO_THROW(result = start());
        EXPECT_EQ(result, 1);
        EXPECT_EQ(display.count(kind), 1);
        EXPECT_EQ(testsupport::threadCount(), threadsBefore);
        EXPECT_EQ(display.count(standin::CallKind::SetTitle), 0);
        EXPECT_EQ(display.count(standin::CallKind::Update), 0);
        EXPECT_EQ(clientstandin::calls().size(), 2u);  // the client's log and chat tab say why
        EXPECT_EQ(stop(), "PLUGIN: shutdown\n");
        EXPECT_EQ(output.text(), "hardware not found\nPLUGIN: shutdown\n");

        ASSERT_EQ(start(), 0);
        EXPECT_TRUE(servesEvents("started after the throw"));
        stop();
    }
}

// An exception from the library does not leave shutdown either, and the
// display is still let go of: a later start binds it afresh.
TEST_F(BoundaryTest, AnExceptionFromTheDisplayAtShutdownStaysInShutdown) {
    ASSERT_EQ(start(), 0);
    display.throwFrom(standin::CallKind::Shutdown);
    std::string printed;
    EXPECT_NO_THROW(printed = stop());
    EXPECT_EQ(printed, "PLUGIN: shutdown\n");
    EXPECT_EQ(display.count(standin::CallKind::Shutdown), 1);
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(servesEvents("started after the throw"));
}

// On the plugin thread an exception from the library abandons the pass or the
// frame it came in; the thread carries on serving events and buttons.
TEST_F(BoundaryTest, AnExceptionFromTheDisplayOnThePluginThreadEndsNothing) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(display.waitUntil([&] { return visibleText(0) == "A lobby with a long name\u2026 (3)"; }));
    const standin::CallKind kinds[] = {
        standin::CallKind::IsConnected, standin::CallKind::IsButtonPressed, standin::CallKind::SetTitle,
        standin::CallKind::SetText,     standin::CallKind::Update,
    };
    int round = 0;
    for (standin::CallKind kind : kinds) {
        SCOPED_TRACE("entry point " + std::to_string(static_cast<int>(kind)));
        const long long before = display.count(kind);
        display.throwFrom(kind);
        // A frame with a new title and new lines, and a pass: every entry
        // point the thread uses is called.
        const anyID talker = static_cast<anyID>(2 + round % 2);
        plugin.onTalkStatusChangeEvent(HANDLER, host::TALK_STATUS_TALKING, 0, talker);
        plugin.onClientPokeEvent(HANDLER, 2, "Marker", "uid", ("before " + std::to_string(round)).c_str(), 0);
        ASSERT_TRUE(display.waitUntil([&] { return display.count(kind) > before; })) << "never thrown";
        plugin.onTalkStatusChangeEvent(HANDLER, 0, 0, talker);
        EXPECT_TRUE(servesEvents("after " + std::to_string(round)));
        EXPECT_EQ(visibleTitle(), "--");
        EXPECT_EQ(visibleText(0), "A lobby with a long name\u2026 (3)");
        ++round;
    }
    ASSERT_TRUE(pressButton(lcd::BUTTON_MENU));
    EXPECT_TRUE(display.waitUntil([&] { return visibleTitle() == "Menu"; }));
}

// --- Shutdown on the plugin thread itself ---

// The client shuts the plugin down from inside the name lookup the plugin
// thread makes while it draws the channel list.
class OwnThreadShutdownTest : public BoundaryTest {
  protected:
    // Runs on the plugin thread, inside the client's call.
    void shutDownFromInside(const std::function<void()>& afterwards = {}) {
        clientstandin::duringNextCall(host::getClientDisplayName, [this, afterwards] {
            testsupport::StdoutCapture capture;
            plugin.shutdown();
            returnedNs = clientstandin::nowNs();
            printed.set_value(capture.text());
            if (afterwards)
                afterwards();
        });
        plugin.onClientMoveEvent(HANDLER, 2, 0, LOBBY, 0, "");
    }

    // What reached the display or the client once shutdown had returned.
    void expectNothingAfterShutdownButTheDisplaysEnd() {
        std::vector<standin::Call> after;
        for (const standin::Call& call : display.calls()) {
            if (call.timeNs > returnedNs)
                after.push_back(call);
        }
        ASSERT_EQ(after.size(), 1u) << testsupport::callTrace(after);
        EXPECT_EQ(after[0].kind, standin::CallKind::Shutdown);
        EXPECT_EQ(display.count(standin::CallKind::Shutdown), 1);
        for (const clientstandin::Call& call : clientstandin::calls())
            EXPECT_LT(call.enteredNs, returnedNs)
                << "client member " << call.member << " called after shutdown";
    }

    // The list being drawn when the client shut the plugin down cannot be
    // given back: that would be a client call after shutdown.
    static void expectOnlyTheListBeingDrawnKept() {
        EXPECT_EQ(clientstandin::outstanding(), 1u);
        clientstandin::reset();
    }

    std::promise<std::string> printed;
    std::atomic<std::int64_t> returnedNs{0};
};

TEST_F(OwnThreadShutdownTest, NeitherCrashesNorWaitsAndTheDisplayGoesDownLast) {
    ASSERT_EQ(start(), 0);
    const std::size_t threadsRunning = testsupport::threadCount();
    ASSERT_EQ(display.count(standin::CallKind::Shutdown), 0);
    shutDownFromInside();

    std::future<std::string> output = printed.get_future();
    ASSERT_EQ(output.wait_for(10s), std::future_status::ready) << "shutdown waited for its own thread";
    EXPECT_EQ(output.get(), "PLUGIN: shutdown\n");
    ASSERT_TRUE(display.waitUntil([&] { return display.count(standin::CallKind::Shutdown) == 1; }));
    started = false;
    expectNothingAfterShutdownButTheDisplaysEnd();
    expectOnlyTheListBeingDrawnKept();

    // Starting again waits for the old thread's end, then runs as before.
    useConnection(HANDLER, host::STATUS_ESTABLISHED);
    buildLobby();
    ASSERT_EQ(start(), 0);
    // The old thread has left the plugin by now; the system may still be
    // taking its last steps down, so its count is given a moment to settle.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (testsupport::threadCount() != threadsRunning && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(testsupport::threadCount(), threadsRunning);
    EXPECT_TRUE(servesEvents("running again"));
}

// A client may unload the module as soon as shutdown returns; the thread that
// still runs in it keeps it loaded until it has ended.
TEST_F(OwnThreadShutdownTest, TheModuleStaysLoadedUntilItsThreadHasEnded) {
    const std::string path = clientstandin::pluginModulePath();
    ASSERT_EQ(start(), 0);
    std::promise<void> unloaded;
    std::shared_future<void> goOn = unloaded.get_future().share();
    shutDownFromInside([goOn] { goOn.wait(); });
    std::future<std::string> output = printed.get_future();
    ASSERT_EQ(output.wait_for(10s), std::future_status::ready);
    started = false;

    // The plugin thread waits inside the client's call. This test's module
    // reference is all that holds the module but its own pin: it lets both
    // go, as a client that unloads the plugin would.
    void* extra = standin::loadModule(path);
    ASSERT_NE(extra, nullptr);
    standin::unloadModule(extra);
    standin::unloadModule(extra);
    EXPECT_TRUE(standin::moduleLoaded(path));
    // Taken again for the tests that follow, before the thread may let go.
    ASSERT_NE(standin::loadModule(path), nullptr);
    unloaded.set_value();

    ASSERT_TRUE(display.waitUntil([&] { return display.count(standin::CallKind::Shutdown) == 1; }));
    expectNothingAfterShutdownButTheDisplaysEnd();
    expectOnlyTheListBeingDrawnKept();
    useConnection(HANDLER, host::STATUS_ESTABLISHED);
    buildLobby();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(servesEvents("loaded still"));
}

}  // namespace
