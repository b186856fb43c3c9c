/*
 * Finds a hotkey by its keyword and turns its press into a button press or an action of its own.
 */
#include "input/hotkeys.h"

#include <cstring>

std::optional<Hotkey> hotkeyNamed(const char* keyword) {
    if (!keyword)
        return std::nullopt;
    for (const HotkeyOffer& offer : HOTKEYS) {
        if (std::strcmp(offer.keyword, keyword) == 0)
            return offer.hotkey;
    }
    return std::nullopt;
}

ButtonOutcome pressHotkey(Model& m, Hotkey hotkey) {
    for (const HotkeyOffer& offer : HOTKEYS) {
        // Clear, Log and Away carry button 0, so they pass this loop and reach the switch.
        if (offer.hotkey == hotkey && offer.button != 0)
            return pressButton(m, offer.button);
    }
    switch (hotkey) {
        case Hotkey::Clear:
            return clearMessage(m);
        case Hotkey::Log:
            return takeMenuAction(m, MenuAction::ViewMessages);
        case Hotkey::Away:
            return takeMenuAction(m, MenuAction::ToggleAway);
        // Only a value HOTKEYS lacks gets here; even the move error stays.
        default:
            return ButtonOutcome{};
    }
}
