// The screens and the one entry that draws whichever is current.
#pragma once

#include "plugin/host_functions.h"

struct Plugin;

void renderScreen(Plugin& p);

void drawHelp(Plugin& p);
void drawMenu(Plugin& p);
void drawChannelClientList(Plugin& p, uint64 handler);
void drawMoveChannels(Plugin& p);
void drawMessageLog(Plugin& p);
