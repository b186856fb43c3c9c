// Pictures of the displays as a user would see them: the colour display's
// visible title bar and eight lines, in their colours on black, drawn by Pango
// with Cairo into a 320 x 240 PNG; the monochrome display's four lines in
// dark pixels on its pale glass, 160 x 43 pixels scaled three times.
//
// The renderer sees only the font files named in picture.cpp, through a
// font configuration of its own, with fixed font options and language, so
// the same display gives the same pixels on any machine with those packages,
// whatever the desktop's font set-up.
#pragma once

#include <string>

#include "display/display_control.h"

namespace picture {

struct Renderer;

// Null when a font file is missing or the fonts cannot be set up; `error`
// then says what to install.
Renderer* openRenderer(std::string& error);
void closeRenderer(Renderer* renderer);

bool writePng(Renderer& renderer, const standin::Display& display, const std::string& path,
              std::string& error);
bool writeMonoPng(Renderer& renderer, const standin::Display& display, const std::string& path,
                  std::string& error);

}  // namespace picture
