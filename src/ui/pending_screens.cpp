#include "plugin/plugin.h"
#include "ui/screens.h"

// The channel list, the channel mover and the message log come with the
// channel and message features; until then their screens draw nothing.
void drawChannelClientList(Plugin&, uint64) {}
void drawMoveChannels(Plugin&) {}
void drawMessageLog(Plugin&) {}
