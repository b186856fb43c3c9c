/*
 * Loads the display library, looks up its entry points by name into an LcdBinding and calls them
 * through wrappers that tolerate a missing one. loadLcd() must come first: it clears the binding,
 * finds and loads the library, binds and initialises. Until then, or after a load that failed
 * before binding, the pointers are null and the wrappers return false or do nothing.
 */
#include "lcd/lcd_binding.h"

#include "platform/platform.h"

namespace {

template <typename Fn>
Fn entryPoint(void* library, const char* name) {
    return reinterpret_cast<Fn>(platform::librarySymbol(library, name));
}

// The plugin keeps its texts as char16_t; on Windows the library spells the
// same 16-bit units wchar_t.
const lcd::LcdChar* lcdText(const char16_t* text) {
    // Only the pointer type changes; nothing is copied, so the text must stay alive for the call.
    // LcdChar is asserted to be 2 bytes, which keeps the units the same size.
    return reinterpret_cast<const lcd::LcdChar*>(text);
}

}  // namespace

void bindLcdEntryPoints(LcdBinding& lcd, void* library) {
    lcd.init = entryPoint<lcd::InitFn>(library, "LogiLcdInit");
    lcd.isConnected = entryPoint<lcd::IsConnectedFn>(library, "LogiLcdIsConnected");
    lcd.isButtonPressed = entryPoint<lcd::IsButtonPressedFn>(library, "LogiLcdIsButtonPressed");
    lcd.update = entryPoint<lcd::UpdateFn>(library, "LogiLcdUpdate");
    lcd.shutdown = entryPoint<lcd::ShutdownFn>(library, "LogiLcdShutdown");
    lcd.colorSetTitle = entryPoint<lcd::ColorSetTitleFn>(library, "LogiLcdColorSetTitle");
    lcd.colorSetText = entryPoint<lcd::ColorSetTextFn>(library, "LogiLcdColorSetText");
    lcd.monoSetText = entryPoint<lcd::MonoSetTextFn>(library, "LogiLcdMonoSetText");
}

LcdLoad loadLcd(LcdBinding& lcd, const char16_t* appletName, int lcdType) {
    // Clearing first means a failed reload cannot leave pointers from an earlier load in place.
    lcd = LcdBinding{};
    // Static: the path lives as long as the plugin, like the library it names.
    static platform::LibraryPath path;
    if (!platform::readLcdLibraryPath(path))
        return LcdLoad::SettingMissing;
    void* library = platform::loadLibrary(path);
    if (!library)
        return LcdLoad::NotLoadable;
    bindLcdEntryPoints(lcd, library);
    // A library without the init entry counts as a refusal too. After InitRefused the other
    // pointers stay bound, so callers must go by the returned value and not by whether the binding
    // is filled.
    if (!lcd.init || !lcd.init(lcdText(appletName), lcdType))
        return LcdLoad::InitRefused;
    return LcdLoad::Initialised;
}

// For callers that need only success or failure; the reason loadLcd() gives is dropped.
bool bindLcd(LcdBinding& lcd, const char16_t* appletName, int lcdType) {
    return loadLcd(lcd, appletName, lcdType) == LcdLoad::Initialised;
}

bool lcdIsConnected(const LcdBinding& lcd, int lcdType) {
    return lcd.isConnected ? lcd.isConnected(lcdType) : false;
}

// An unbound entry reads as a button that is not pressed.
bool lcdIsButtonPressed(const LcdBinding& lcd, int button) {
    return lcd.isButtonPressed ? lcd.isButtonPressed(button) : false;
}

void lcdUpdate(const LcdBinding& lcd) {
    if (lcd.update)
        lcd.update();
}

void lcdShutdown(const LcdBinding& lcd) {
    if (lcd.shutdown)
        lcd.shutdown();
}

// False covers both an unbound entry and a library that turned the text down.
bool lcdSetTitle(const LcdBinding& lcd, const char16_t* text, int red, int green, int blue) {
    return lcd.colorSetTitle ? lcd.colorSetTitle(lcdText(text), red, green, blue) : false;
}

bool lcdSetText(const LcdBinding& lcd, int lineNumber, const char16_t* text, int red, int green, int blue) {
    return lcd.colorSetText ? lcd.colorSetText(lineNumber, lcdText(text), red, green, blue) : false;
}

bool lcdMonoSetText(const LcdBinding& lcd, int lineNumber, const char16_t* text) {
    return lcd.monoSetText ? lcd.monoSetText(lineNumber, lcdText(text)) : false;
}
