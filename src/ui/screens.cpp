#include "ui/screens.h"

#include "plugin/host_calls.h"
#include "plugin/plugin.h"

void renderScreen(Plugin& p) {
    switch (p.ui.screen) {
        case screen::Help:
            drawHelp(p);
            break;
        case screen::ChannelClientList:
            drawChannelClientList(p, host::currentHandler(p.host));
            break;
        case screen::MoveChannels:
            drawMoveChannels(p);
            break;
        case screen::Menu:
            drawMenu(p);
            break;
        case screen::MessageLog:
            drawMessageLog(p);
            break;
        default:
            break;
    }
}
