// Names as people choose them: long, wide, made of joined characters, with
// control characters in them. A row keeps what follows a name (the list's
// count, a sender's tag) and the title ends a long name with the ellipsis,
// each cut between whole characters. And the user's own chat messages, which
// the client reports like anyone's, are neither shown nor logged.
#include <gtest/gtest.h>

#include <string>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "messages/columns.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/client_setup.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using testsupport::hasColour;

// --- The cut ---

const std::string E_ACUTE = "e\xCC\x81";
// Man, woman, girl, boy, joined: one character of two columns.
const std::string FAMILY =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
const std::string FLAG_DE = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
// A CJK ideograph, two columns.
const std::string WIDE = "\xE4\xB8\xAD";

std::string times(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

struct FitCase {
    const char* name;
    std::string text;
    std::string after;
    std::size_t columns;
    std::string fitted;
};

TEST(FitNameTest, CutsBetweenWholeCharactersSoWhatFollowsStays) {
    const FitCase cases[] = {
        {"fits", "Lobby", " (5)", 29, "Lobby (5)"},
        {"exactly fits", std::string(25, 'a'), " (5)", 29, std::string(25, 'a') + " (5)"},
        {"one too long", std::string(26, 'a'), " (5)", 29, std::string(24, 'a') + ELLIPSIS + " (5)"},
        {"a sender keeps its tag", std::string(40, 's'), " - POKED", 29,
         std::string(20, 's') + ELLIPSIS + " - POKED"},
        {"an accent stays on its letter", times(E_ACUTE, 30), "", 29, times(E_ACUTE, 28) + ELLIPSIS},
        {"a family is one character", times(FAMILY, 15), "", 29, times(FAMILY, 14) + ELLIPSIS},
        {"a flag is one character", times(FLAG_DE, 15), " (2)", 29, times(FLAG_DE, 12) + ELLIPSIS + " (2)"},
        // Twelve wide characters take 24 columns: the thirteenth would need
        // two of the one left beside the ellipsis.
        {"a wide character does not straddle", times(WIDE, 20), "", 26, times(WIDE, 12) + ELLIPSIS},
        {"the title's width", std::string(30, 't'), "", TITLE_COLUMNS, std::string(23, 't') + ELLIPSIS},
        {"no space before the ellipsis", "Lobby of the best", " (5)", 14,
         std::string("Lobby of") + ELLIPSIS + " (5)"},
        {"a tag wider than the row", "x", std::string(40, '-'), 29, "x" + std::string(27, '-') + ELLIPSIS},
        {"nothing", "", "", 29, ""},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fitted = fitName(c.text, c.after, c.columns);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_LE(textColumns(fitted), c.columns);
    }
}

// --- Names on the display ---

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 10;
constexpr anyID OTHER = 11;
constexpr uint64 LOBBY = 100;

class NamesTest : public testsupport::CaseTest {
  protected:
    void setUpCase() override { ASSERT_TRUE(useConnection(HANDLER, host::STATUS_ESTABLISHED, OWN)); }

    void drawList() { pushScreen(screen::ChannelClientList, HANDLER); }
};

// The channel and the nicknames lose their control characters (a tab shows
// as a space) and are cut with the ellipsis where they are too long; the
// count stays whole.
TEST_F(NamesTest, TheListKeepsItsCountAndCutsLongNames) {
    ASSERT_TRUE(clientstandin::addChannel(HANDLER, LOBBY, "The\x01 channel\tof a very long name indeed"));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, OWN, "Me", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, OTHER, "Somebody\x7F with a name that goes on", LOBBY));
    ASSERT_TRUE(clientstandin::addClient(HANDLER, 12, "Ann\r\nMarie", LOBBY));

    drawList();

    EXPECT_EQ(visibleText(0), std::string("The channel of a very lo") + ELLIPSIS + " (3)");
    EXPECT_EQ(visibleText(1), std::string("   Somebody with a name that") + ELLIPSIS);
    EXPECT_EQ(visibleText(2), "   Ann Marie");
}

// A long talker's name ends in the ellipsis within the title bar's columns.
TEST_F(NamesTest, ALongTalkerNameEndsInTheEllipsis) {
    ASSERT_TRUE(testsupport::addLobby(HANDLER, OWN, LOBBY, {{OTHER, "A\tvery talkative person indeed"}}));
    drawList();

    talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, OTHER);
    refreshDisplay(p);

    EXPECT_EQ(visibleTitle(), std::string("A very talkative person") + ELLIPSIS);
    EXPECT_TRUE(hasColour(display.visibleTitle(), colour::white));
}

// The overlay's header keeps the tag whole after a long sender's name.
TEST_F(NamesTest, ALongSenderKeepsItsTag) {
    ASSERT_TRUE(testsupport::addLobby(HANDLER, OWN, LOBBY));
    drawList();

    messageArrived(p, "Somebody with a really long name", "hi", " - POKED");
    refreshDisplay(p);

    EXPECT_EQ(visibleText(6), std::string("Somebody with a real") + ELLIPSIS + " - POKED");
    EXPECT_EQ(visibleText(7), "hi");
}

// --- The user's own messages ---

class OwnMessagesTest : public NamesTest {
  protected:
    void setUpCase() override {
        NamesTest::setUpCase();
        ASSERT_TRUE(testsupport::addLobby(HANDLER, OWN, LOBBY, {{OTHER, "Ann"}}));
    }

    std::string shownText() const {
        return p.model.message ? std::string(ownLine(p.model.message->text, 0)) : "";
    }
    std::string newestLogged() const {
        const LogEntryRef& newest = p.model.log.back();
        return newest ? std::string(ownLine(newest->text, 0)) : "";
    }
};

struct OwnMessageCase {
    const char* name;
    // The own ID learnt by a drawing of the list before the message.
    bool ownIdKnown;
    bool clientTells;
    anyID from;
    bool shown;
};

// Known or asked for by the next frame, the own ID tells the user's own
// message from another's; one the client cannot tell lets it through.
TEST_F(OwnMessagesTest, TheUsersOwnMessageIsNeitherShownNorLogged) {
    const OwnMessageCase cases[] = {
        {"own, the ID known", true, true, OWN, false},
        {"another's, the ID known", true, true, OTHER, true},
        {"own, the ID asked for", false, true, OWN, false},
        {"another's, the ID asked for", false, true, OTHER, true},
        {"the client cannot tell", false, false, OWN, true},
    };
    for (const OwnMessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        clientstandin::failMember(host::getClientID, clientstandin::ERROR_INJECTED, 0);
        if (c.ownIdKnown)
            drawList();
        if (!c.clientTells)
            clientstandin::failMember(host::getClientID);

        chatMessageArrived(p, HANDLER, c.from, "Sender", "hello there", " - Channel");
        refreshDisplay(p);

        EXPECT_EQ(shownText(), c.shown ? "hello there" : "");
        EXPECT_EQ(newestLogged(), c.shown ? "hello there" : "");
        EXPECT_EQ(p.model.waitingCount, 0u);
        const ConnectionRecord* record = findConnection(p.model, HANDLER);
        EXPECT_EQ(record ? record->ownClientId : 0, c.clientTells ? OWN : 0);
    }
}

// A message waits only until a frame has asked: the ones after it on that
// connection are told apart at once, without asking again.
TEST_F(OwnMessagesTest, TheOwnIdAskedForOnceServesTheMessagesAfter) {
    connectStatusChanged(p, HANDLER, host::STATUS_ESTABLISHED);
    chatMessageArrived(p, HANDLER, OTHER, "Ann", "first", " - Channel");
    EXPECT_EQ(p.model.waitingCount, 1u);
    EXPECT_EQ(p.model.message, nullptr);
    refreshDisplay(p);
    ASSERT_EQ(shownText(), "first");
    clientstandin::clearCalls();

    chatMessageArrived(p, HANDLER, OWN, "Me", "mine", " - Channel");
    chatMessageArrived(p, HANDLER, OTHER, "Ann", "second", " - Channel");

    EXPECT_EQ(p.model.waitingCount, 0u);
    EXPECT_EQ(shownText(), "second");
    EXPECT_EQ(newestLogged(), "second");
    refreshDisplay(p);
    EXPECT_TRUE(clientstandin::calls(host::getClientID).empty());
}

// Messages wait in the order they came, another's behind a waiting one too;
// a full room shows none of them before the client was asked.
TEST_F(OwnMessagesTest, MessagesWaitInOrderAndAFullRoomShowsNoneUnasked) {
    const std::string own = "mine";
    chatMessageArrived(p, HANDLER, OTHER, "Ann", "first", " - Channel");
    for (std::size_t i = 1; i < MESSAGES_WAITING; ++i)
        chatMessageArrived(p, HANDLER, OWN, "Me", (own + " " + std::to_string(i)).c_str(), " - Channel");
    EXPECT_EQ(p.model.message, nullptr);
    chatMessageArrived(p, HANDLER, OWN, "Me", "one too many", " - Channel");
    EXPECT_EQ(p.model.message, nullptr);

    refreshDisplay(p);

    EXPECT_EQ(shownText(), "first");
    EXPECT_EQ(p.model.waitingCount, 0u);
    int logged = 0;
    for (const LogEntryRef& entry : p.model.log)
        logged += entry != nullptr;
    EXPECT_EQ(logged, 1);

    // Known now: the next own message is dropped at once, another's shown
    // at once.
    chatMessageArrived(p, HANDLER, OWN, "Me", "mine again", " - Channel");
    chatMessageArrived(p, HANDLER, OTHER, "Ann", "second", " - Channel");
    EXPECT_EQ(shownText(), "second");
}

}  // namespace
