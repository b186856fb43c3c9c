// The display library's entry points as the plugin calls them, and the facts
// about the two kinds of display they drive: colour (a title bar and eight
// lines, seven buttons) and monochrome (160 x 43 pixels, four lines, four
// buttons). The library is loaded at run time; these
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
using MonoSetTextFn = bool (*)(int lineNumber, const LcdChar* text);

// Display types are bits: init asks for both with TYPE_MONO | TYPE_COLOR.
constexpr int TYPE_MONO = 1;
constexpr int TYPE_COLOR = 2;
constexpr int TYPE_BOTH = TYPE_MONO | TYPE_COLOR;
constexpr int LINE_COUNT = 8;

// The monochrome display's lines. The library draws them in its own small
// font and clips them at the edge, where about this many columns of average
// width fit.
constexpr int MONO_LINE_COUNT = 4;
constexpr int MONO_LINE_COLUMNS = 26;

constexpr int BUTTON_LEFT = 0x0100;
constexpr int BUTTON_RIGHT = 0x0200;
constexpr int BUTTON_OK = 0x0400;
constexpr int BUTTON_CANCEL = 0x0800;
constexpr int BUTTON_UP = 0x1000;
constexpr int BUTTON_DOWN = 0x2000;
constexpr int BUTTON_MENU = 0x4000;

// The monochrome display's four buttons, left to right.
constexpr int MONO_BUTTON_1 = 0x01;
constexpr int MONO_BUTTON_2 = 0x02;
constexpr int MONO_BUTTON_3 = 0x04;
constexpr int MONO_BUTTON_4 = 0x08;

}  // namespace lcd
