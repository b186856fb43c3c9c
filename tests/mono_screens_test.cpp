// The monochrome display's five screens, rendered on a fresh plugin record
// that serves it: a table of frames (title on line 0, three rows below), the
// cut at 26 columns, a message over the screen, and both displays drawn from
// one set of the client's answers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "model/change.h"
#include "model/settle.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "present/frame.h"
#include "support/expected_screens.h"
#include "support/unit_fixture.h"
#include "view/layout.h"
#include "view/render.h"

namespace {

using testsupport::MonoLines;

constexpr uint64 HANDLER = 1;
constexpr anyID OWN = 10;
constexpr uint64 LOBBY = 100;
constexpr anyID ZOE = 11;
constexpr anyID MAREK = 12;
constexpr anyID AIKO = 13;
constexpr anyID OSKAR = 14;

class MonoScreensTest : public testsupport::CaseTest {
  protected:
    // Lobby with the user and four others, more than the three rows hold: the
    // third says how many are left; the monochrome display served beside the
    // colour one.
    void setUpCase() override {
        serveBothDisplays();
        ASSERT_TRUE(useLobby(HANDLER, OWN, LOBBY,
                             {{ZOE, "Zoë"}, {MAREK, "Marek"}, {AIKO, "Aiko"}, {OSKAR, "Oskar"}}));
    }
};

// Each screen as the monochrome display shows it; the steps before the
// drawing shape the model and the client.
TEST_F(MonoScreensTest, EachScreenAsAFrame) {
    const std::string twoLines = "Raid at nine? Bring potions and the spare keys";
    const struct {
        const char* name;
        std::function<void(Plugin&)> before;
        ScreenId screen;
        std::int32_t selector;
        std::int32_t page;
        MonoLines frame;
    } cases[] = {
        {"Help",
         nullptr,
         screen::Help,
         0,
         0,
         {"Help", "1 Menu/Back   2 Up", "3 Down/Mute   4 OK", "Menu: move, mute, log"}},
        {"the list: its header, the first two others and the count of the rest",
         nullptr,
         screen::ChannelClientList,
         0,
         0,
         {"Lobby (5)", "  Zoë", "  Marek", "  +2 more"}},
        {"the list while two talk: the newest in the title with the other counted, both marked",
         [](Plugin& p) {
             talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, MAREK);
             talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE);
         },
         screen::ChannelClientList,
         0,
         0,
         {"Zoë +1", "* Zoë", "* Marek", "  +2 more"}},
        {"the list while one with a long name talks: the title and the row end in the ellipsis",
         [](Plugin& p) {
             clientstandin::renameClient(HANDLER, ZOE, "Zoë the Everlasting Raid Leader");
             talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, ZOE);
         },
         screen::ChannelClientList,
         0,
         0,
         {"Zoë the Everlasting Raid…", "* Zoë the Everlasting Rai…", "  Marek", "  +2 more"}},
        {"the list with the speakers muted: the count and the mark stay",
         [](Plugin&) { clientstandin::setSelfVariable(HANDLER, host::CLIENT_OUTPUT_MUTED, 1); },
         screen::ChannelClientList,
         0,
         0,
         {"Lobby (5) [spk off]", "  Zoë", "  Marek", "  +2 more"}},
        {"a long channel name gives way to the count and the mark",
         [](Plugin&) {
             clientstandin::renameChannel(HANDLER, LOBBY, "The Everlasting Lobby of Friends");
             clientstandin::setSelfVariable(HANDLER, host::CLIENT_INPUT_MUTED, 1);
         },
         screen::ChannelClientList,
         0,
         0,
         {"The Everlas… (5) [mic off]", "  Zoë", "  Marek", "  +2 more"}},
        {"the Menu's first page",
         nullptr,
         screen::Menu,
         1,
         0,
         {"Menu", "  Channel Client List", "> Move Channels", "  View Messages"}},
        {"the Menu's second page",
         nullptr,
         screen::Menu,
         4,
         0,
         {"Menu", "  Mute microphone", "> Mute Speakers", "  Away"}},
        {"the Menu's third page, its last entry alone",
         nullptr,
         screen::Menu,
         7,
         0,
         {"Menu", "  Settings", "> Help", ""}},
        {"Move Channels on the first page",
         nullptr,
         screen::MoveChannels,
         1,
         0,
         {"Move (Page 1/4)", "  Lobby", "> Channel 201", "  Channel 202"}},
        // Row 0 of the colour display's second page is channel 8 of the list,
        // on the monochrome display's third page beside two of the first.
        {"Move Channels across the colour pages",
         nullptr,
         screen::MoveChannels,
         0,
         1,
         {"Move (Page 3/4)", "  Channel 206", "  Channel 207", "> Channel 208"}},
        {"the Message Log: the entry's header and first two lines",
         [&](Plugin& p) { messageArrived(p, "Aiko", twoLines.c_str(), " - Private"); },
         screen::MessageLog,
         LOG_ENTRIES - 1,
         0,
         {"Log 1/1", "Aiko - Private", "Raid at nine? Bring potion", "s and the spare keys"}},
        {"the Message Log: a long sender's name gives way to the tag",
         [](Plugin& p) { messageArrived(p, "Alexandra the Magnificent", "Wake up!", " - POKED"); },
         screen::MessageLog,
         LOG_ENTRIES - 1,
         0,
         {"Log 1/1", "Alexandra the Mag… - POKED", "Wake up!", ""}},
        {"the empty log", nullptr, screen::MessageLog, LOG_ENTRIES - 1, 0, {"Log: empty", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_TRUE(clientstandin::addChannels(HANDLER, 11, 201));
        if (c.before)
            c.before(p);

        p.model.ui.channelPage = c.page;
        drawScreen(c.screen, c.selector);

        EXPECT_EQ(display.visibleMonoFrame(), c.frame);
    }
}

// The shown message over, as OK or its stay would end it.
void endShownMessage(Model& model) {
    changeModel(model, Accept::Always, [](Model& m, Released& released) { endMessage(m, released); });
}

// A message takes lines 1 to 3 over the list, its header first, then its
// first lines laid out at 26 columns; the screen's title stays. Once it is
// over the rows come back.
TEST_F(MonoScreensTest, AMessageTakesTheRowsBelowTheTitle) {
    drawScreen(screen::ChannelClientList);
    messageArrived(p, "Marek", "Count me in for the raid at nine, see you there", " - Channel");
    refreshDisplay(p);

    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Lobby (5)", "Marek - Channel",
                                                     "Count me in for the raid a", "t nine, see you there"}));

    endShownMessage(p.model);
    drawScreen(screen::ChannelClientList);
    EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Lobby (5)", "  Zoë", "  Marek", "  +2 more"}));
}

// Over the list the header keeps the message's kind whole too, whatever
// the length of the sender's name.
TEST_F(MonoScreensTest, AMessagesSenderGivesWayToItsKind) {
    const struct {
        const char* sender;
        const char* suffix;
        const char* header;
    } cases[] = {
        {"Marek", " - POKED", "Marek - POKED"},
        {"Alexandra the Magnificent", " - POKED", "Alexandra the Mag… - POKED"},
        {"Alexandra the Magnificent", " - Private", "Alexandra the M… - Private"},
        {"Alexandra the Magnificent", " - Channel", "Alexandra the M… - Channel"},
        {"Alexandra the Magnificent", "", "Alexandra the Magnificent"},
        {"Alexandra the Magnificent!!", "", "Alexandra the Magnificent…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sender) + c.suffix);
        freshCase();
        drawScreen(screen::ChannelClientList);
        messageArrived(p, c.sender, "Ready?", c.suffix);
        refreshDisplay(p);

        EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Lobby (5)", c.header, "Ready?", ""}));
    }
}

// A message's two lines are wrapped at 26 columns from what it says, not
// cut again from the colour display's lines, so every character inside a
// shown line is shown: over a screen and on its log page alike.
TEST_F(MonoScreensTest, AMessageLosesNoCharacterInsideTheLinesItShows) {
    const struct {
        const char* name;
        std::string text;
        std::string first;
        std::string second;
    } cases[] = {
        {"a line longer than both widths", "Raid at nine? Bring potions and keys",
         "Raid at nine? Bring potion", "s and keys"},
        {"lines of its own", "Count me in!\nBringing snacks\nand a spare headset", "Count me in!",
         "Bringing snacks"},
        {"fourteen wide ones: 28 columns", "美咲美咲美咲美咲美咲美咲美咲", "美咲美咲美咲美咲美咲美咲美",
         "咲"},
        {"an accent stays with its letter", std::string(25, 'x') + "e\u0301z",
         std::string(25, 'x') + "e\u0301", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        drawScreen(screen::ChannelClientList);
        messageArrived(p, "Aiko", c.text.c_str(), " - Private");
        refreshDisplay(p);

        EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Lobby (5)", "Aiko - Private", c.first, c.second}));

        endShownMessage(p.model);
        drawScreen(screen::MessageLog, LOG_ENTRIES - 1);
        EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Log 1/1", "Aiko - Private", c.first, c.second}));
    }
}

// Cut by the colour display's rule, but at 26 columns: a row that does not
// fit ends in the ellipsis, after as much of it as fits in 25, cut only
// between whole characters as a reader sees them, each taking its first
// character's columns (two for a wide one or an emoji drawn as emoji).
TEST_F(MonoScreensTest, LinesAreCutAtTwentySixColumns) {
    const struct {
        const char* name;
        std::string client;
        std::string row;
    } cases[] = {
        {"fits", "ABCDEFGHIJKLMNOPQRSTUVWX", "  ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"one over", "ABCDEFGHIJKLMNOPQRSTUVWXY", "  ABCDEFGHIJKLMNOPQRSTUVW…"},
        {"twelve wide ones fill it", "美咲美咲美咲美咲美咲美咲", "  美咲美咲美咲美咲美咲美咲"},
        {"a wide one that would take the ellipsis's column", "美咲美咲美咲美咲美咲美咲A",
         "  美咲美咲美咲美咲美咲美…"},
        {"an accent kept with its letter", std::string(22, 'A') + "e\u0301BC",
         "  " + std::string(22, 'A') + "e\u0301…"},
        {"a letter and its accent go together", std::string(23, 'A') + "e\u0301B",
         "  " + std::string(23, 'A') + "…"},
        {"a heart drawn as emoji takes two", std::string(23, 'A') + "\u2764\uFE0F",
         "  " + std::string(23, 'A') + "…"},
        {"a flag takes two", std::string(22, 'A') + "\U0001F1E9\U0001F1EA!",
         "  " + std::string(22, 'A') + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        ASSERT_TRUE(clientstandin::renameClient(HANDLER, ZOE, c.client));

        drawScreen(screen::ChannelClientList);

        EXPECT_EQ(display.visibleMonoFrame()[1], c.row);
    }
}

// A refused move shows on the last line until the next button action, as
// on the colour display: the plugin's own error, or the server's reason
// (cut to the row) while its tab is shown, and the plugin's error for a
// reason that says nothing.
TEST_F(MonoScreensTest, ARefusedMoveShowsOnTheLastLine) {
    const struct {
        const char* name;
        bool moveError;
        const char* reason;
        uint64 reasonTab;
        std::string last;
    } cases[] = {
        {"the plugin's own error", true, nullptr, 0, testsupport::MOVE_ERROR},
        {"the server's reason", false, "invalid channel password", HANDLER, "invalid channel password"},
        {"a long reason", false, "insufficient client permissio", HANDLER, "insufficient client permi…"},
        {"an empty reason", false, "", HANDLER, testsupport::MOVE_ERROR},
        {"a reason of spaces", false, "   ", HANDLER, testsupport::MOVE_ERROR},
        {"another tab's reason", false, "invalid channel password", HANDLER + 1, "  +2 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model.ui.moveError = c.moveError;
            if (c.reason)
                p.model.ui.moveErrorText = std::make_shared<const std::string>(c.reason);
            p.model.ui.moveErrorHandler = c.reasonTab;
        }
        drawScreen(screen::ChannelClientList);

        EXPECT_EQ(display.visibleMonoFrame(), (MonoLines{"Lobby (5)", "  Zoë", "  Marek", c.last}));
    }
}

// What the client answers for a drawing does not depend on whether the
// monochrome display is served too: the talker's name, the list and its
// names are asked for once, for both. Only Move Channels asks for the names
// of the monochrome page that lie beyond the colour page, and while someone
// talks the monochrome title ends in the user's own mark, which only the
// list has read already, for its header.
TEST_F(MonoScreensTest, BothDisplaysAreDrawnFromOneSetOfAnswers) {
    const struct {
        ScreenId screen;
        std::int32_t selector;
    } cases[] = {
        {screen::Help, 0},       {screen::ChannelClientList, 0}, {screen::Menu, 3},
        {screen::MessageLog, 9}, {screen::MoveChannels, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen));
        std::vector<std::vector<int>> asked;
        for (const bool mono : {false, true}) {
            freshCase();
            ASSERT_TRUE(clientstandin::addChannels(HANDLER, 11, 201));
            p.display.monoPresenter.connected = mono;
            talkStatusChanged(p, HANDLER, host::TALK_STATUS_TALKING, MAREK);
            messageArrived(p, "Aiko", "Hello", " - Private");
            clientstandin::clearCalls();

            drawScreen(c.screen, c.selector);

            std::vector<int> members;
            for (const clientstandin::Call& call : clientstandin::calls())
                members.push_back(call.member);
            asked.push_back(members);
        }
        std::vector<int> monoAsked = asked[0];
        if (c.screen != screen::ChannelClientList)
            monoAsked.insert(monoAsked.end(), 3, host::getClientSelfVariableAsInt);
        EXPECT_EQ(asked[1], monoAsked);
    }
}

}  // namespace
