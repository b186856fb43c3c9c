// The title bar: who is talking, else the screen's own title.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_functions.h"
#include "present/frame.h"
#include "view/snapshot.h"

// The screen's title before any screen names one.
constexpr char START_TITLE[] = "TS3 LCD Display";

// What follows the name of a talker whose voice is a whisper to the user.
constexpr char WHISPER_TAG[] = " (whisper)";
// A name in the title gives way down to this many columns of its start, then
// the ellipsis, before anything beside it does.
constexpr std::size_t TITLE_NAME_LEAST_COLUMNS = 3;

// The talker the title names, and what it says beside the name.
struct TalkerTitle {
    std::string name;
    bool whisper = false;
    // The other talkers the title picks from, those of every tab.
    std::size_t others = 0;
};

// The newest talker whose name can be read: the title of both displays. The
// screen's own title shows when nobody talks or no name can be read, never a
// name from an earlier frame, which could be that of someone who has stopped.
std::optional<TalkerTitle> talkerTitle(const Snapshot& s, const TS3Functions& host);

// The title's text within `columns`: the name, WHISPER_TAG, " +N" (the other
// talkers), then `tail`, what a display adds at its end. When they do not fit
// the name gives way first, down to TITLE_NAME_LEAST_COLUMNS and the
// ellipsis, then " +N" goes; the whisper tag and the tail stay.
std::string titleText(const TalkerTitle& talker, std::size_t columns, std::string_view tail = {});

// A whisper stands out from an ordinary voice on the colour display.
Colour titleColour(const TalkerTitle& talker);
