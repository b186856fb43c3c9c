// The Message Log page: one of the ten kept messages at a time.
#pragma once

#include "view/screen_draw.h"
#include "view/snapshot.h"

// The page owns every line: where the entry stands on line 1, "Message: K /
// N" with N the entries the log keeps and K from 1 for the oldest of them
// ("No messages yet" while there is none), the entry's header on line 2 and
// its first text lines below it.
void renderMessageLog(const Snapshot& s, ScreenDraw& draw);
