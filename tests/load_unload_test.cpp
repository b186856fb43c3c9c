// The module loaded and unloaded again and again, as a client does that
// enables and disables the plugin: bare, and with a life of start-up, events
// and shutdown in between. Whatever the module took it gives back before it
// goes: the heap stays flat, and resident memory natively; the sanitizer
// builds' leak checker sees the rest at the process's end.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "host/host_functions.h"
#include "loader/module.h"
#include "plugin/exports.h"
#include "support/client_setup.h"
#include "support/system.h"

namespace {

constexpr int ROUNDS = 300;
// Flat: under half a page a round, over enough rounds that a block kept by
// every load shows (the talkers' room was 16 KiB of heap, more than a page of
// it resident; the Windows build's runtime kept 73 KiB).
constexpr std::size_t GROWTH_PER_ROUND = 2048;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
// The sanitizers' bookkeeping, and Wine's, grow with every load; the heap
// tells there what a round left behind.
constexpr bool RESIDENT_MEMORY_TELLS = false;
#else
constexpr bool RESIDENT_MEMORY_TELLS = true;
#endif

template <typename Fn>
Fn exported(void* module, const char* name) {
    return reinterpret_cast<Fn>(standin::moduleSymbol(module, name));
}

class LoadUnloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Once loaded by another case of the same process, the module stays
        // loaded for good, and nothing here would unload it.
        if (standin::moduleLoaded(path))
            GTEST_SKIP() << "the plugin module is loaded for good in this process: run this case alone";
        ASSERT_TRUE(display.loaded()) << display.error();
        display.reset();
        clientstandin::reset();
        ASSERT_TRUE(clientstandin::addConnection(1, host::STATUS_ESTABLISHED, 1));
        clientstandin::setCurrentHandler(1);
        ASSERT_TRUE(testsupport::addLobby(1, 1, 10, {{5, "Ana"}}));
        testsupport::setLcdLibrarySetting(standin::Display::path(standin::Variant::Full));
    }

    void TearDown() override {
        testsupport::clearLcdLibrarySetting();
        EXPECT_EQ(clientstandin::accountingProblems(), "");
    }

    // One load and unload; `live` is what the client does in between.
    template <typename Life>
    ::testing::AssertionResult round(Life&& live) const {
        void* module = standin::loadModule(path);
        if (!module)
            return ::testing::AssertionFailure() << standin::lastModuleError();
        if (!exported<decltype(&ts3plugin_name)>(module, "ts3plugin_name"))
            return ::testing::AssertionFailure() << "no ts3plugin_name";
        const ::testing::AssertionResult lived = live(module);
        standin::unloadModule(module);
        if (!lived)
            return lived;
        if (standin::moduleLoaded(path))
            return ::testing::AssertionFailure() << "the module stayed loaded";
        return ::testing::AssertionSuccess();
    }

    // The first round loads what the system keeps for the file itself.
    template <typename Life>
    ::testing::AssertionResult staysFlat(Life&& live) const {
        if (::testing::AssertionResult first = round(live); !first)
            return first;
        const std::size_t residentBefore = testsupport::residentBytes();
        const std::size_t heapBefore = testsupport::heapBytesInUse();
        for (int i = 0; i < ROUNDS; ++i) {
            if (::testing::AssertionResult next = round(live); !next)
                return next << " (round " << i << ")";
        }
        const std::size_t heapAfter = testsupport::heapBytesInUse();
        const std::size_t residentAfter = testsupport::residentBytes();
        if (heapAfter >= heapBefore + ROUNDS * GROWTH_PER_ROUND)
            return ::testing::AssertionFailure()
                   << "the heap kept " << (heapAfter - heapBefore) / ROUNDS << " bytes a round";
        if (RESIDENT_MEMORY_TELLS && residentAfter >= residentBefore + ROUNDS * GROWTH_PER_ROUND)
            return ::testing::AssertionFailure()
                   << "resident memory grew by " << (residentAfter - residentBefore) / ROUNDS
                   << " bytes a round";
        return ::testing::AssertionSuccess();
    }

    const std::string path = clientstandin::pluginModulePath();
    standin::Display display;
};

// Catches a module that takes memory as it loads (the talker list's room)
// and so loses it at every unload.
TEST_F(LoadUnloadTest, ALoadedModuleHoldsNothing) {
    EXPECT_TRUE(staysFlat([](void*) { return ::testing::AssertionSuccess(); }));
}

// Catches start-up or shutdown that leave behind what only start-up needs:
// the talkers' room goes back at shutdown.
TEST_F(LoadUnloadTest, AStartedAndStoppedModuleHoldsNothing) {
    const auto live = [](void* module) -> ::testing::AssertionResult {
        const auto setFunctionPointers =
            exported<decltype(&ts3plugin_setFunctionPointers)>(module, "ts3plugin_setFunctionPointers");
        const auto init = exported<decltype(&ts3plugin_init)>(module, "ts3plugin_init");
        const auto talk = exported<decltype(&ts3plugin_onTalkStatusChangeEvent)>(
            module, "ts3plugin_onTalkStatusChangeEvent");
        const auto shutdown = exported<decltype(&ts3plugin_shutdown)>(module, "ts3plugin_shutdown");
        if (!setFunctionPointers || !init || !talk || !shutdown)
            return ::testing::AssertionFailure() << "an export is missing";
        setFunctionPointers(clientstandin::functionTable());
        const int started = init();
        talk(1, host::TALK_STATUS_TALKING, 0, 5);
        talk(1, 0, 0, 5);
        // Whatever start-up answered: an unload must follow a shutdown.
        shutdown();
        if (started != 0)
            return ::testing::AssertionFailure() << "init answered " << started;
        return ::testing::AssertionSuccess();
    };
    // The stand-ins keep every call they log: only the module's memory is
    // to count.
    clientstandin::setCallLogging(false);
    display.setLogging(false);
    // Once for all rounds, and ended before a failure is told: a capture
    // takes a file of its own.
    testsupport::StdoutCapture quiet;
    const ::testing::AssertionResult flat = staysFlat(live);
    quiet.text();
    EXPECT_TRUE(flat);
}

}  // namespace
