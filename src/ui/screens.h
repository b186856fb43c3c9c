// The screens and the one entry that draws whichever is current.
#pragma once

#include "host/host_functions.h"

struct PluginState;

void renderScreen(PluginState& p);

void drawHelp(PluginState& p);
void drawMenu(PluginState& p);
void drawChannelClientList(PluginState& p, uint64 handler);
void drawMoveChannels(PluginState& p);
void drawMessageLog(PluginState& p);
