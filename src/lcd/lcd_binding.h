// The display library, bound at run time. Every call goes through these
// wrappers: an entry point the library lacks turns its wrapper into a no-op,
// so a missing or partial library can never crash the plugin.
#pragma once

#include "lcd/lcd_api.h"

struct LcdBinding {
    lcd::InitFn init = nullptr;
    lcd::IsConnectedFn isConnected = nullptr;
    lcd::IsButtonPressedFn isButtonPressed = nullptr;
    lcd::UpdateFn update = nullptr;
    lcd::ShutdownFn shutdown = nullptr;
    lcd::ColorSetTitleFn colorSetTitle = nullptr;
    lcd::ColorSetTextFn colorSetText = nullptr;
    lcd::MonoSetTextFn monoSetText = nullptr;
};

// How far loading the library got, so that a plugin left dark can tell the
// user why: the setting that names it is missing (or unusable), or the file
// it names could not be loaded.
enum class LcdLoad {
    SettingMissing,
    NotLoadable,
    // Loaded and bound; LogiLcdInit missing, or answering false.
    InitRefused,
    Initialised,
};

// Finds the library through the system's setting, loads it, binds what it
// exports and initialises it.
LcdLoad loadLcd(LcdBinding& lcd, const char16_t* appletName, int lcdType);
// The same; true only when the library was initialised.
bool bindLcd(LcdBinding& lcd, const char16_t* appletName, int lcdType);

// Binds the entry points an already loaded library exports; the others stay empty.
void bindLcdEntryPoints(LcdBinding& lcd, void* library);

bool lcdIsConnected(const LcdBinding& lcd, int lcdType);
bool lcdIsButtonPressed(const LcdBinding& lcd, int button);
void lcdUpdate(const LcdBinding& lcd);
void lcdShutdown(const LcdBinding& lcd);
bool lcdSetTitle(const LcdBinding& lcd, const char16_t* text, int red, int green, int blue);
bool lcdSetText(const LcdBinding& lcd, int lineNumber, const char16_t* text, int red, int green, int blue);
bool lcdMonoSetText(const LcdBinding& lcd, int lineNumber, const char16_t* text);
