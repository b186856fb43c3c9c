// The button passes the plugin thread makes, and the frames a button's
// action calls for.
#pragma once

struct PluginState;

// Looks at both displays' connections (a display seen again gets the whole
// frame), draws again a frame that a failed client call left short when a
// retry is due, brings a pending change onto the displays and writes again what
// they refused of the last frame, acts on the hotkeys pressed meanwhile
// (actOnHotkeys), then looks at each
// button once, in the order of BUTTON_BINDINGS (those of a display that is
// not plugged in count as up), and acts once on each press it sees and on
// each repeat of a held button that repeats. One look on the record's press
// table. Without a lock.
void runButtonPass(PluginState& p);

// Colour button `button`'s action on the model, the request it sends to the
// client, and its frames. Without a lock.
void actOnButton(PluginState& p, int button);

// The client's hotkeys pressed since the last look, taken from the model at
// once and acted on in the order pressed, each as actOnButton acts on a
// button. Without a lock.
void actOnHotkeys(PluginState& p);
