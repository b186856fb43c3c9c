// The user's own chat message on a tab whose own client ID is not known yet
// waits for a frame to ask the client, and whatever comes behind it waits in
// turn: however many come before that frame, none is shown before the client
// was asked, the user's own is neither shown nor logged, and the log ends
// with the newest of the others in the order they came.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/client_standin.h"
#include "host/host_functions.h"
#include "messages/message_log.h"
#include "model/model.h"
#include "model/ui_state.h"
#include "plugin/events.h"
#include "plugin/frame_loop.h"
#include "support/message_text.h"
#include "support/unit_fixture.h"

namespace {

// Its own ID not known yet.
constexpr uint64 TAB = 1;
// Its own ID learnt by an earlier frame.
constexpr uint64 KNOWN = 2;
constexpr anyID OWN = 10;
constexpr anyID OTHER = 11;

struct Sent {
    uint64 tab;
    anyID from;
    // A poke: shown whoever sent it.
    bool poke = false;
};

class OwnMessageWaitsTest : public testsupport::UnitTest {
  protected:
    void freshCase(bool clientTells) {
        clientstandin::reset();
        p.host = clientstandin::functionTable();
        for (uint64 tab : {TAB, KNOWN})
            ASSERT_TRUE(clientstandin::addConnection(tab, host::STATUS_ESTABLISHED, OWN));
        clientstandin::setCurrentHandler(TAB);
        {
            std::lock_guard<ModelLock> hold(p.model.lock);
            p.model = Model{};
            p.model.accepting = true;
            p.model.ui.screen = screen::Menu;
        }
        send({KNOWN, OTHER}, "warm-up");
        refreshDisplay(p);
        ASSERT_EQ(shown(), "warm-up");
        if (!clientTells)
            clientstandin::failMember(host::getClientID);
        clientstandin::clearCalls();
    }

    void send(const Sent& sent, const std::string& text) {
        if (sent.poke)
            messageArrived(p, "Ben", text.c_str(), POKE_SUFFIX);
        else
            chatMessageArrived(p, sent.tab, sent.from, "Sender", text.c_str(), " - Channel");
    }

    std::vector<std::string> logged() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        std::vector<std::string> texts;
        for (const LogEntryRef& entry : p.model.log) {
            if (entry)
                texts.push_back(testsupport::keptText(entry->text));
        }
        return texts;
    }
    std::string shown() {
        std::lock_guard<ModelLock> hold(p.model.lock);
        return p.model.message ? testsupport::keptText(p.model.message->text) : "";
    }
};

struct FloodCase {
    const char* name;
    // How many come behind the user's own message, and who sends the i-th.
    int behind;
    std::function<Sent(int)> nth;
    bool clientTells = true;
};

TEST_F(OwnMessageWaitsTest, TheUsersOwnMessageNeverShowsHoweverManyComeBehindIt) {
    const auto another = [](int) { return Sent{TAB, OTHER}; };
    const FloodCase cases[] = {
        {"eight from another", 8, another},
        {"nine from another", 9, another},
        {"a flood from another", 500, another},
        {"eight pokes", 8,
         [](int) {
             return Sent{TAB, 0, true};
         }},
        {"a flood of pokes", 500,
         [](int) {
             return Sent{TAB, 0, true};
         }},
        {"a flood from a tab whose own ID is known", 100,
         [](int i) {
             return Sent{KNOWN, static_cast<anyID>(i % 2 == 0 ? OWN : OTHER)};
         }},
        {"a flood from many on that tab", 300,
         [](int i) {
             return Sent{TAB, static_cast<anyID>(20 + i % 7)};
         }},
        {"the user's own among them", 300,
         [](int i) {
             return Sent{TAB, static_cast<anyID>(i % 3 == 0 ? OWN : OTHER + i % 5)};
         }},
        {"the user's the most of them", 300,
         [](int i) {
             return Sent{TAB, static_cast<anyID>(i % 2 == 0 ? OWN : 20 + i % 13)};
         }},
        {"from everywhere", 300,
         [](int i) {
             return i % 4 == 0   ? Sent{TAB, 0, true}
                    : i % 4 == 1 ? Sent{KNOWN, OTHER}
                                 : Sent{TAB, static_cast<anyID>(i % 8 < 4 ? OWN : 30 + i % 3)};
         }},
        // Then the user's own message cannot be told from another's.
        {"the client cannot tell", 9, another, false},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(freshCase(c.clientTells));
        std::vector<std::string> expected = {"warm-up"};
        send({TAB, OWN}, "mine");
        if (!c.clientTells)
            expected.push_back("mine");
        for (int i = 0; i < c.behind; ++i) {
            const Sent sent = c.nth(i);
            const std::string text = "message " + std::to_string(i);
            send(sent, text);
            if (sent.poke || sent.from != OWN || (sent.tab == TAB && !c.clientTells))
                expected.push_back(text);
        }
        EXPECT_EQ(shown(), "warm-up");

        refreshDisplay(p);

        if (expected.size() > static_cast<std::size_t>(LOG_ENTRIES))
            expected.erase(expected.begin(), expected.end() - LOG_ENTRIES);
        EXPECT_EQ(logged(), expected);
        EXPECT_EQ(shown(), expected.back());
        // One question served them all (none, where so many came behind the
        // user's message that it would be over before it could be seen).
        EXPECT_LE(clientstandin::callCount(host::getClientID), 1u);
        std::lock_guard<ModelLock> hold(p.model.lock);
        EXPECT_EQ(p.model.waitingCount, 0u);
    }
}

}  // namespace
