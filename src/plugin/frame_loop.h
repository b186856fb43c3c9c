// The frame loop: how a change comes onto the displays, in one place.
#pragma once

struct PluginState;

// Settles pending screen choices with the client, renders a frame from a
// snapshot, writes back what drawing learnt, and presents the frame; again
// while settling leaves a screen to be drawn in a frame of its own. Renders
// nothing when nothing visible changed (unless `force`). Once `running` is
// cleared it asks the client and the display nothing more, beyond the call in
// progress. Called on the plugin thread (or start-up), without a lock.
void refreshDisplay(PluginState& p, bool force = false);
