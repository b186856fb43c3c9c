// The display library's entry points as the plugin calls them, and the facts
// about the colour display they drive. The library is loaded at run time; these
// are the only signatures the plugin relies on.
#pragma once

namespace lcd {

// Display texts are zero-terminated UTF-16. Windows spells a 16-bit unit
// wchar_t; elsewhere wchar_t is 32 bits wide, so char16_t takes its place.
#ifdef _WIN32
using LcdChar = wchar_t;
#else
using LcdChar = char16_t;
#endif
static_assert(sizeof(LcdChar) == 2, "display texts are UTF-16");

using InitFn = bool (*)(const LcdChar* friendlyName, int lcdType);
using IsConnectedFn = bool (*)(int lcdType);
using IsButtonPressedFn = bool (*)(int button);
using UpdateFn = void (*)();
using ShutdownFn = void (*)();
using ColorSetTitleFn = bool (*)(const LcdChar* text, int red, int green, int blue);
using ColorSetTextFn = bool (*)(int lineNumber, const LcdChar* text, int red, int green, int blue);

constexpr int TYPE_COLOR = 2;
constexpr int LINE_COUNT = 8;

constexpr int BUTTON_LEFT = 0x0100;
constexpr int BUTTON_RIGHT = 0x0200;
constexpr int BUTTON_OK = 0x0400;
constexpr int BUTTON_CANCEL = 0x0800;
constexpr int BUTTON_UP = 0x1000;
constexpr int BUTTON_DOWN = 0x2000;
constexpr int BUTTON_MENU = 0x4000;

}  // namespace lcd
