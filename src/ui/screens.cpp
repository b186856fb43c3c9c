/*
 * Draws the screen that the interface state names by handing the plugin state to its draw
 * function; the Channel Client List also gets the current connection, and an unlisted screen ID
 * draws nothing.
 */
#include "ui/screens.h"

#include "host/host_calls.h"
#include "ui/plugin_state.h"

void renderScreen(PluginState& p) {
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
