// The module loaded and unloaded again and again, as a client does that
// enables and disables the plugin: bare, and with a life of start-up, events
// and shutdown in between. Whatever the module took it gives back before it
// goes; the sanitizer builds' leak checker sees the rest at the process's end.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "client/client_standin.h"
#include "client/plugin_module.h"
#include "display/display_control.h"
#include "host/host_functions.h"
#include "plugin/exports.h"
#include "support/module.h"
#include "support/system.h"

namespace {

constexpr int ROUNDS = 300;
// A round that leaked the smallest block the plugin keeps would take more.
constexpr std::size_t GROWTH_PER_ROUND = 4096;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own bookkeeping grows with every load; their leak checker
// reports what a round left behind instead.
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
        ASSERT_TRUE(clientstandin::addChannel(1, 10, "Lobby"));
        ASSERT_TRUE(clientstandin::addClient(1, 1, "Me", 10));
        ASSERT_TRUE(clientstandin::addClient(1, 5, "Ana", 10));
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
        live(module);
        standin::unloadModule(module);
        if (standin::moduleLoaded(path))
            return ::testing::AssertionFailure() << "the module stayed loaded";
        return ::testing::AssertionSuccess();
    }

    // The first round loads what the system keeps for the file itself.
    template <typename Life>
    void expectFlat(Life&& live) const {
        ASSERT_TRUE(round(live));
        const std::size_t before = testsupport::residentBytes();
        for (int i = 0; i < ROUNDS; ++i)
            ASSERT_TRUE(round(live)) << "round " << i;
        const std::size_t after = testsupport::residentBytes();
        if (!RESIDENT_MEMORY_TELLS)
            return;
        EXPECT_LT(after, before + ROUNDS * GROWTH_PER_ROUND) << (after - before) / ROUNDS << " bytes a round";
    }

    const std::string path = clientstandin::pluginModulePath();
    standin::Display display;
};

// Catches a module that takes memory as it loads (the talker list's room)
// and so loses it at every unload.
TEST_F(LoadUnloadTest, ALoadedModuleHoldsNothing) {
    expectFlat([](void*) {});
}

// Catches start-up or shutdown that leave behind what only start-up needs:
// the talkers' room goes back at shutdown.
TEST_F(LoadUnloadTest, AStartedAndStoppedModuleHoldsNothing) {
    expectFlat([](void* module) {
        const auto setFunctionPointers =
            exported<decltype(&ts3plugin_setFunctionPointers)>(module, "ts3plugin_setFunctionPointers");
        const auto init = exported<decltype(&ts3plugin_init)>(module, "ts3plugin_init");
        const auto talk = exported<decltype(&ts3plugin_onTalkStatusChangeEvent)>(
            module, "ts3plugin_onTalkStatusChangeEvent");
        const auto shutdown = exported<decltype(&ts3plugin_shutdown)>(module, "ts3plugin_shutdown");
        ASSERT_TRUE(setFunctionPointers && init && talk && shutdown);
        setFunctionPointers(clientstandin::functionTable());
        testsupport::StdoutCapture quiet;
        EXPECT_EQ(init(), 0);
        talk(1, host::TALK_STATUS_TALKING, 0, 5);
        talk(1, 0, 0, 5);
        // Whatever start-up answered: an unload must follow a shutdown.
        shutdown();
    });
}

}  // namespace
