// What each button does to the model on the screen shown: one set of
// actions, whichever display the user presses on.
#pragma once

#include <cstdint>

#include "model/model.h"
#include "model/ui_state.h"
#include "view/menu.h"

// What a button asks of the client after its change to the model
// (input/requests.h sends it).
enum class ButtonRequest { None, Move, MuteMicrophone, MuteSpeakers, ToggleAway };

struct ButtonOutcome {
    ButtonRequest request = ButtonRequest::None;
    // The screen is to be drawn again: its rows may end a shown message.
    bool redraw = false;
};

// One press of colour button `button` (a monochrome one acts as the colour
// button input/mono_buttons.h maps it to): the move error ends, and the
// screen, its selectors or the shown message change. Takes the model's lock
// itself.
ButtonOutcome pressButton(Model& m, int button);
// What the hotkeys do that no button does on every screen (input/hotkeys.h),
// each a button action all the same (the move error ends): a Menu entry's
// action, wherever the user is, as OK on that entry takes it; and the end
// of the shown message, as OK on the list ends it. Each takes the model's
// lock itself.
ButtonOutcome takeMenuAction(Model& m, MenuAction action);
ButtonOutcome clearMessage(Model& m);

// Held, Up and Down walk through the rows of Move Channels, the Menu and the
// Message Log; every other button and screen acts once per press: a toggle
// held down must not toggle back.
bool repeatsWhenHeld(int action, ScreenId screen);

// Up and Down on Move Channels. They follow the channels counted at the last
// drawing; the next drawing brings the selector onto a row it draws.
void selectPreviousChannel(UiState& ui);
void selectNextChannel(UiState& ui, std::int32_t channelCount);
