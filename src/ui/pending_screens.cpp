#include "plugin/plugin.h"
#include "ui/screens.h"

// The message log comes with the message feature; until then its screen
// draws nothing.
void drawMessageLog(Plugin&) {}
