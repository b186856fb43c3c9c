#include "ui/buttons.h"

#include "plugin/plugin.h"
#include "plugin/plugin_thread.h"

void pollButtons(Plugin& p) {
    while (p.running) {
        if (!pauseServingEvents(p, PASS_PAUSE))
            break;
        runButtonPass(p);
    }
}

void runButtonPass(Plugin& p) {
    for (int button : BUTTON_ORDER) {
        std::lock_guard<std::mutex> hold(p.lock);
        if (lcdIsButtonPressed(p.lcd, button))
            actOnButton(p, button);
    }
}

// The buttons' actions arrive with the channel screens they mostly lead to;
// until then a press is read and changes nothing.
void actOnButton(Plugin&, int) {}
