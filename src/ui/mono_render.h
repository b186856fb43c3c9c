// The monochrome display's frame, laid out from what the screen drawing of a
// colour frame gave: one set of the client's answers serves both displays.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ui/frame.h"
#include "ui/model.h"
#include "ui/screens.h"

// Line 0 the title (the talker's name while someone talks, else the screen's
// own short title), lines 1 to 3 the screen's rows, or the shown message when
// there is one (its header, then as many of its lines as fit), or the move
// error on line 3. Every line is cut to MONO_LINE_COLUMNS.
MonoFrame layOutMono(std::string_view title, const ScreenDraw& draw, const ShownMessage* message,
                     bool moveError);
