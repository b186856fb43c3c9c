// The Message Log page: one of the ten kept messages at a time.
#pragma once

#include "view/screen_draw.h"
#include "view/snapshot.h"

// The page owns every line: the entry's header on line 2 and its first text
// lines below it.
void renderMessageLog(const Snapshot& s, ScreenDraw& draw);
