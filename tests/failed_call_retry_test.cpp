// A frame drawn while a client call it needed failed is drawn again by the
// button passes: at the next look, then at most every quarter second of the
// looks' clock while the failure lasts, writing nothing to the display while
// the frame stays as it was. A tab without a server is a whole answer and is
// not asked again. Each case drives the passes on a fresh plugin record, one
// pass per look.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "input/presses.h"
#include "model/ui_state.h"
#include "plugin/button_pass.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;
using standin::CallKind;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 4;
constexpr uint64 LOBBY = 10;
constexpr uint64 ROOM = 11;

class FailedCallRetryTest : public testsupport::CaseTest {
  protected:
    // Tab 1 shown, the user in Lobby with Anna and Bert, two channels; the
    // own ID not yet known to the model, so the first frame asks for it.
    void setUpCase() override {
        ASSERT_TRUE(useLobby(HANDLER, OWN, LOBBY, {{5, "Anna"}, {6, "Bert"}}));
        ASSERT_TRUE(clientstandin::addChannel(HANDLER, ROOM, "Room"));
        p.presses = PressTable{};
    }

    struct Shown {
        std::string title;
        testsupport::Lines lines;
        bool operator==(const Shown& other) const { return title == other.title && lines == other.lines; }
    };
    Shown shown() const { return {visibleTitle(), visibleLines()}; }

    // The screen as it shows when every call answers.
    Shown healthy(ScreenId screen) {
        freshCase();
        pushScreen(screen, HANDLER);
        return shown();
    }

    // Title, text and update calls since `from`.
    std::size_t writesSince(std::size_t from) const {
        return callsSince(from,
                          {CallKind::SetTitle, CallKind::SetText, CallKind::MonoSetText, CallKind::Update});
    }
};

// Each call a screen needs, failing once: the frame drawn then lacks what
// the call would have told, and the next look shows the whole screen.
TEST_F(FailedCallRetryTest, ACallThatFailedOnceHealsAtTheNextLook) {
    const struct {
        const char* name;
        ScreenId screen;
        int member;
    } cases[] = {
        {"the list's own ID", screen::ChannelClientList, host::getClientID},
        {"the list's own channel", screen::ChannelClientList, host::getChannelOfClient},
        {"the list's clients", screen::ChannelClientList, host::getChannelClientList},
        {"the list's channel name", screen::ChannelClientList, host::getChannelVariableAsString},
        {"a client's display name", screen::ChannelClientList, host::getClientDisplayName},
        {"the channel list", screen::MoveChannels, host::getChannelList},
        {"a channel's name", screen::MoveChannels, host::getChannelVariableAsString},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown whole = healthy(c.screen);
        freshCase();
        clientstandin::failMember(c.member, clientstandin::ERROR_INJECTED, 1);
        pushScreen(c.screen, HANDLER);
        ASSERT_FALSE(shown() == whole) << "the failed call left the frame whole";

        runButtonPass(p);

        EXPECT_EQ(shown().title, whole.title);
        EXPECT_EQ(shown().lines, whole.lines);
    }
}

// A failure that lasts: the list is asked again at the next look, then once
// a quarter second on the looks' clock, and the same short frame written
// again is no write at all. Once the call answers, the frame heals at the
// next retry and nothing is asked again.
TEST_F(FailedCallRetryTest, ALastingFailureIsAskedAgainAtMostEveryQuarterSecond) {
    const Shown whole = healthy(screen::ChannelClientList);
    freshCase();
    clientstandin::failMember(host::getChannelClientList);
    pushScreen(screen::ChannelClientList, HANDLER);
    ASSERT_FALSE(shown() == whole);
    const std::size_t from = mark();
    clientstandin::clearCalls();

    // Look n is at n * 30 ms: 40 looks span 1.17 s.
    std::vector<std::size_t> askedAt;
    for (std::size_t look = 0; look < 40; ++look) {
        const std::size_t before = clientstandin::callCount(host::getChannelClientList);
        runButtonPass(p);
        if (clientstandin::callCount(host::getChannelClientList) > before)
            askedAt.push_back(look);
    }
    EXPECT_EQ(askedAt, (std::vector<std::size_t>{0, 9, 18, 27, 36}));
    EXPECT_EQ(writesSince(from), 0u);

    clientstandin::failMember(host::getChannelClientList, clientstandin::ERROR_INJECTED, 0);
    std::size_t healedAt = 0;
    for (std::size_t look = 40; look < 50 && healedAt == 0; ++look) {
        runButtonPass(p);
        if (shown() == whole)
            healedAt = look;
    }
    // The retry of look 36 makes the next one due at 1.33 s.
    EXPECT_EQ(healedAt, 45u);
    ASSERT_EQ(shown().title, whole.title);
    ASSERT_EQ(shown().lines, whole.lines);
    clientstandin::clearCalls();
    for (int more = 0; more < 20; ++more)
        runButtonPass(p);
    EXPECT_EQ(clientstandin::calls().size(), 0u);
}

// A tab without a server answers "Not connected" and is not asked again; a
// connected tab whose same calls fail is.
TEST_F(FailedCallRetryTest, ATabWithoutAServerIsNotAskedAgain) {
    const struct {
        const char* name;
        ScreenId screen;
        int status;
        int failing;
        bool askedAgain;
    } cases[] = {
        {"the list without a server", screen::ChannelClientList, host::STATUS_DISCONNECTED, -1, false},
        {"Move Channels without a server", screen::MoveChannels, host::STATUS_DISCONNECTED, -1, false},
        {"the list, its channel failing", screen::ChannelClientList, host::STATUS_ESTABLISHED,
         host::getChannelOfClient, true},
        {"Move Channels, its list failing", screen::MoveChannels, host::STATUS_ESTABLISHED,
         host::getChannelList, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_TRUE(clientstandin::setConnectionStatus(HANDLER, c.status));
        if (c.failing >= 0)
            clientstandin::failMember(c.failing);
        pushScreen(c.screen, HANDLER);
        clientstandin::clearCalls();

        for (int look = 0; look < 20; ++look)
            runButtonPass(p);

        EXPECT_EQ(clientstandin::calls().size() != 0, c.askedAgain);
    }
}

}  // namespace
