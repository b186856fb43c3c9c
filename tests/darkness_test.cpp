// Why the display stays dark, said where the user looks: the client's log
// and the chat tab. A missing or unloadable library refuses the start; no
// display connected yet starts, and says so once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_calls.h"
#include "host/host_functions.h"
#include "loader/module.h"
#include "support/config_folder.h"
#include "support/plugin_fixture.h"
#include "support/system.h"

namespace {

using DarknessTest = testsupport::PluginTest;

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// One warning in the plugin's channel of the log, and the same text in the
// chat tab, naming the cause and the remedy.
void expectToldOnce(const char* cause, const char* remedy) {
    const std::vector<clientstandin::LogLine> log = clientstandin::clientLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].severity, host::LOG_WARNING);
    EXPECT_EQ(log[0].channel, "Korvane Display");
    EXPECT_EQ(log[0].logID, 0u);
    EXPECT_TRUE(contains(log[0].message, cause)) << log[0].message;
    EXPECT_TRUE(contains(log[0].message, remedy)) << log[0].message;
    EXPECT_EQ(clientstandin::chatTab(), std::vector<std::string>{log[0].message});
}

// The two members reach the client with their own arguments, and a table
// without them answers as a failed call.
TEST(TellingTheUserTest, TheLogAndTheChatTabAreNullSafe) {
    clientstandin::reset();
    const TS3Functions table = clientstandin::functionTable();
    EXPECT_EQ(host::writeClientLog(table, "logged", host::LOG_WARNING, "Channel", 7), host::ERROR_OK);
    host::printToCurrentTab(table, "printed");
    const std::vector<clientstandin::LogLine> log = clientstandin::clientLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, "logged");
    EXPECT_EQ(log[0].severity, host::LOG_WARNING);
    EXPECT_EQ(log[0].channel, "Channel");
    EXPECT_EQ(log[0].logID, 7u);
    EXPECT_EQ(clientstandin::chatTab(), std::vector<std::string>{"printed"});

    const TS3Functions empty{};
    EXPECT_EQ(host::writeClientLog(empty, "lost", host::LOG_WARNING, "Channel", 0),
              host::ERROR_MEMBER_MISSING);
    host::printToCurrentTab(empty, "lost");
    EXPECT_EQ(clientstandin::clientLog().size(), 1u);
    EXPECT_EQ(clientstandin::chatTab().size(), 1u);
}

TEST_F(DarknessTest, AMissingOrUnloadableLibraryRefusesAndSaysWhy) {
    const std::string nowhere = standin::joinPath(standin::executableDirectory(),
                                                  std::string("korvane_no_display") + KORVANE_MODULE_SUFFIX);
    const struct {
        const char* name;
        bool set;
        std::string setting;
        const char* cause;
        const char* remedy;
    } cases[] = {
        {"no setting", false, "", "registry entry is missing", "Install or repair"},
        // An empty value names no library: what would have written it is
        // missing, not a library that failed to load.
        {"an empty setting", true, "", "registry entry is missing", "Install or repair"},
        {"a file that is not there", true, nowhere, "could not be loaded", "Repair or reinstall"},
        {"a directory", true, standin::executableDirectory(), "could not be loaded", "Repair or reinstall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clientstandin::reset();
        testsupport::useFreshConfigFolder();
        useConnection(1, host::STATUS_ESTABLISHED);
        if (c.set)
            testsupport::setLcdLibrarySetting(c.setting);
        else
            testsupport::clearLcdLibrarySetting();

        testsupport::StdoutCapture output;
        EXPECT_EQ(start(), 1);
        EXPECT_EQ(stop(), "PLUGIN: shutdown\n");

        EXPECT_EQ(output.text(), "hardware not found\nPLUGIN: shutdown\n");
        expectToldOnce(c.cause, c.remedy);
    }
}

TEST_F(DarknessTest, NoDisplayConnectedStartsAndSaysSoOnce) {
    display.setConnected(false);
    useConnection(1, host::STATUS_ESTABLISHED);

    ASSERT_EQ(start(), 0);
    const long long looks = display.count(standin::CallKind::IsConnected);
    ASSERT_TRUE(
        display.waitUntil([&] { return display.count(standin::CallKind::IsConnected) >= looks + 4; }));
    display.setMonoConnected(true);
    ASSERT_TRUE(display.waitUntil([&] { return !display.visibleMonoFrame()[0].empty(); }));

    expectToldOnce("no keyboard display is connected yet", "as soon as one is");
}

TEST_F(DarknessTest, AConnectedDisplayNeedsNoWord) {
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "monochrome");
        clientstandin::reset();
        testsupport::useFreshConfigFolder();
        display.reset();
        display.setConnected(colour);
        display.setMonoConnected(!colour);
        useConnection(1, host::STATUS_ESTABLISHED);

        ASSERT_EQ(start(), 0);
        stop();

        EXPECT_TRUE(clientstandin::clientLog().empty());
        EXPECT_TRUE(clientstandin::chatTab().empty());
    }
}

// A client that shuts the plugin down from inside the log call hears nothing
// more from start-up, the chat tab included.
TEST_F(DarknessTest, AShutdownWhileTellingEndsStartUpThere) {
    display.setConnected(false);
    useConnection(1, host::STATUS_ESTABLISHED);
    clientstandin::duringNextCall(host::logMessage, [&] { plugin.shutdown(); });

    testsupport::StdoutCapture output;
    EXPECT_EQ(start(), 1);
    started = false;

    const std::vector<clientstandin::Call> calls = clientstandin::calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, host::getConfigPath);
    EXPECT_EQ(calls[1].member, host::logMessage);
    EXPECT_TRUE(clientstandin::chatTab().empty());
}

}  // namespace
