// Help: what each button does, on both displays.
#pragma once

#include "view/screen_draw.h"

void renderHelp(ScreenDraw& draw);
