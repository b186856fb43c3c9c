// What the user chose on the Settings screen: which kinds of message are shown,
// how long one stays, and whether other server tabs reach the display. The
// defaults are the plugin's behaviour before anything was chosen.
#pragma once

#include <chrono>
#include <cstdint>

namespace settings {

// In the order the Settings screen steps through them.
enum class MessageStay : std::uint8_t { UntilOk, Seconds10, Seconds30, Seconds60 };
constexpr int MESSAGE_STAYS = 4;

struct Settings {
    bool privateMessages = true;
    bool channelMessages = true;
    bool serverMessages = true;
    bool pokes = true;
    MessageStay stay = MessageStay::UntilOk;
    bool otherTabsShown = true;
};

inline bool operator==(const Settings& a, const Settings& b) {
    return a.privateMessages == b.privateMessages && a.channelMessages == b.channelMessages &&
           a.serverMessages == b.serverMessages && a.pokes == b.pokes && a.stay == b.stay &&
           a.otherTabsShown == b.otherTabsShown;
}
inline bool operator!=(const Settings& a, const Settings& b) {
    return !(a == b);
}

// How long a shown message stays before it ends by itself; zero: until OK.
inline std::chrono::seconds stayDuration(MessageStay stay) {
    switch (stay) {
        case MessageStay::Seconds10:
            return std::chrono::seconds(10);
        case MessageStay::Seconds30:
            return std::chrono::seconds(30);
        case MessageStay::Seconds60:
            return std::chrono::seconds(60);
        case MessageStay::UntilOk:
            break;
    }
    return std::chrono::seconds(0);
}

// The next value, after the last the first again.
inline MessageStay nextStay(MessageStay stay) {
    return static_cast<MessageStay>((static_cast<int>(stay) + 1) % MESSAGE_STAYS);
}

}  // namespace settings
