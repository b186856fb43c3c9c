/*
 * Copies the HOTKEYS offers into C-allocated entries for the client; the compile-time length check
 * is what lets the copying use plain strcpy.
 */
#include "plugin/hotkey_table.h"

#include <cstdlib>
#include <cstring>

#include "input/hotkeys.h"

namespace {

constexpr bool fits(const char* text, std::size_t room) {
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    // Strictly less, because the ending zero needs a byte too: 4 characters fit in 5 bytes, not in
    // 4.
    return length < room;
}

constexpr bool everyTextFits() {
    for (const HotkeyOffer& offer : HOTKEYS) {
        if (!fits(offer.keyword, sizeof PluginHotkey::keyword) ||
            !fits(offer.description, sizeof PluginHotkey::description))
            return false;
    }
    return true;
}
static_assert(everyTextFits(), "every keyword and description fits the client's entry with its zero");

}  // namespace

PluginHotkey** makeHotkeyTable() noexcept {
    // The extra slot stays zeroed by calloc and ends the array.
    auto** table = static_cast<PluginHotkey**>(std::calloc(HOTKEY_COUNT + 1, sizeof(PluginHotkey*)));
    if (!table)
        return nullptr;
    for (std::size_t i = 0; i < HOTKEY_COUNT; ++i) {
        auto* entry = static_cast<PluginHotkey*>(std::calloc(1, sizeof(PluginHotkey)));
        if (!entry) {
            // Only slots below i are filled: a failure at i = 2 frees entries 0 and 1, then the
            // array.
            for (std::size_t taken = 0; taken < i; ++taken)
                std::free(table[taken]);
            std::free(table);
            return nullptr;
        }
        std::strcpy(entry->keyword, HOTKEYS[i].keyword);
        std::strcpy(entry->description, HOTKEYS[i].description);
        table[i] = entry;
    }
    return table;
}

// Frees one allocation per call: freeing the array does not free its entries.
void freePluginMemory(void* data) noexcept {
    std::free(data);
}
