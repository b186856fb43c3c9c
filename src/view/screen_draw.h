// What a screen drawing gives, on both displays at once: the screens run on
// the plugin thread without a lock, from a snapshot, and make the client
// calls their rows need once for both.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "present/frame.h"
#include "view/layout.h"

// Its title and rows, and how many lines from the top its rows reach; and,
// when `mono` asks for it, the same screen laid out for the monochrome
// display from the same answers of the client.
struct ScreenDraw {
    Frame frame;
    std::string title;
    int claimedLines = 0;

    bool mono = false;
    std::string monoTitle;
    std::array<std::string, MONO_ROWS> monoRows{};
    // The user's own mark (view/client_mark.h) when the screen read it, for
    // the monochrome title to end in while someone talks; null when it did not.
    const char* ownMark = nullptr;
};

// The first of the three rows the monochrome display shows around row `index`
// of a list: each display pages the same index its own way.
constexpr std::int64_t monoPageStart(std::int64_t index) {
    return index < 0 ? 0 : index / MONO_ROWS * MONO_ROWS;
}
// A row of a list with a mark ("> " selected, "* " talking) or room for one.
std::string markedRow(bool marked, const char* mark, std::string_view text);
// A row of a colour list the selector (" > ") may stand on.
std::string selectorRow(bool selected, std::string_view text);

// The monochrome rows of a list of `count` rows: the page of three that holds
// the selected one, marked "> "; `text(row)` names each.
template <typename RowText>
void drawMonoPage(ScreenDraw& draw, std::int64_t selected, std::int64_t count, RowText&& text) {
    const std::int64_t first = monoPageStart(selected);
    for (int r = 0; r < MONO_ROWS; ++r) {
        const std::int64_t row = first + r;
        if (row < count)
            draw.monoRows[r] = markedRow(row == selected, "> ", text(row));
    }
}
