#include "display/display_control.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "loader/module.h"

namespace standin {

namespace {

// The switch has no default, so a compiler can warn about a Variant that is not listed. Full
// leaves the switch and takes the plain name at the end.
const char* fileName(Variant variant) {
    switch (variant) {
        case Variant::WithoutInit:
            return "korvane_lcd_standin_noinit";
        case Variant::WithoutIsConnected:
            return "korvane_lcd_standin_noconnected";
        case Variant::WithoutIsButtonPressed:
            return "korvane_lcd_standin_nobutton";
        case Variant::WithoutUpdate:
            return "korvane_lcd_standin_noupdate";
        case Variant::WithoutShutdown:
            return "korvane_lcd_standin_noshutdown";
        case Variant::WithoutSetTitle:
            return "korvane_lcd_standin_notitle";
        case Variant::WithoutSetText:
            return "korvane_lcd_standin_notext";
        case Variant::WithoutMonoSetText:
            return "korvane_lcd_standin_nomono";
        case Variant::Full:
            break;
    }
    return "korvane_lcd_standin";
}

// Only the first failure is written to error, and lastModuleError is read right after the lookup
// it describes, before another lookup can replace it.
template <typename Fn>
bool resolve(void* module, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(moduleSymbol(module, name));
    if (fn == nullptr && error.empty()) {
        error = std::string("missing control ") + name + ": " + lastModuleError();
    }
    return fn != nullptr;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate and does not check it; toUtf8 replaces
// lone surrogates beforehand. For U+00E9 the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29
// = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Taking off 0x10000 leaves 20 bits, ten for each half. U+1F600 becomes 0xF600, whose
        // upper bits 0x3D give 0xD83D and whose lower bits 0x200 give 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Code points rather than bytes, so rows with non-ASCII text line up in a
// terminal (wide East Asian characters still do not).
std::size_t columns(const std::u16string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one belongs to a character already counted. A lone
        // surrogate counts as one column, which matches the single replacement character toUtf8
        // writes for it.
        if (!(isLowSurrogate(text[i]) && i > 0 && isHighSurrogate(text[i - 1]))) {
            ++n;
        }
    }
    return n;
}

// A control character would break the box apart, a tab the most likely one.
std::u16string printable(std::u16string text) {
    // Each control unit is swapped for one space, so the length stays the same.
    for (char16_t& c : text) {
        if (c < 0x20 || c == 0x7F) {
            c = u' ';
        }
    }
    return text;
}

std::string components(const Line& row, const char* separator) {
    return std::to_string(row.red) + separator + std::to_string(row.green) + separator +
           std::to_string(row.blue);
}

// An action waiting to be run from inside an entry point. Only plain C types
// cross into the library: it is handed the slot, which outlives every call.
struct Armed {
    // Guards action, which one thread may arm while another takes it in runArmed.
    std::mutex mutex;
    std::function<void()> action;
};

Armed& armedAction(CallKind kind) {
    // One slot per kind, indexed by the enum value, so STANDIN_LCD_CALL_MONO_SET_TEXT has to stay
    // the highest kind or the array is too short. The array is never freed, so a slot's address
    // stays valid even while the process shuts down.
    static Armed* const slots = new Armed[STANDIN_LCD_CALL_MONO_SET_TEXT + 1];
    return slots[static_cast<int>(kind)];
}

void runArmed(void* context) {
    Armed& armed = *static_cast<Armed*>(context);
    // The action is moved out under the lock and run after it is released, so it can itself arm
    // the same kind again without deadlock. The swap also empties the slot: one arming runs at
    // most once, and a further callback finds nothing to do.
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(armed.mutex);
        action.swap(armed.action);
    }
    if (action) {
        action();
    }
}

// Wide enough for a full row of the display, so the box keeps its size while
// short rows come and go.
constexpr std::size_t MIN_BOX_WIDTH = 30;
// About as many columns as the monochrome display shows.
constexpr std::size_t MIN_MONO_BOX_WIDTH = 26;

}  // namespace

Display::Display(Variant variant) : Display(path(variant)) {}

// A failure does not throw. It leaves its reason in error_, and loaded_ is set only after all
// controls were found.
Display::Display(const std::string& libraryPath) {
    void* module = loadModule(libraryPath);
    if (module == nullptr) {
        error_ = "cannot load " + libraryPath + ": " + lastModuleError();
        return;
    }
    Controls c;
    bool ok = resolve(module, "standinLcdReset", c.reset, error_);
    // The lookup stands left of &&, so it runs even when an earlier one failed; a single miss
    // keeps ok false to the end.
    ok = resolve(module, "standinLcdSetConnected", c.setConnected, error_) && ok;
    ok = resolve(module, "standinLcdSetDeviceConnected", c.setDeviceConnected, error_) && ok;
    ok = resolve(module, "standinLcdSetInitResult", c.setInitResult, error_) && ok;
    ok = resolve(module, "standinLcdIsInitialised", c.isInitialised, error_) && ok;
    ok = resolve(module, "standinLcdPress", c.press, error_) && ok;
    ok = resolve(module, "standinLcdHold", c.hold, error_) && ok;
    ok = resolve(module, "standinLcdQueryCount", c.queryCount, error_) && ok;
    ok = resolve(module, "standinLcdComingQueries", c.comingQueries, error_) && ok;
    ok = resolve(module, "standinLcdThrowFrom", c.throwFrom, error_) && ok;
    ok = resolve(module, "standinLcdRefuseFrom", c.refuseFrom, error_) && ok;
    ok = resolve(module, "standinLcdDuringNextCall", c.duringNextCall, error_) && ok;
    ok = resolve(module, "standinLcdSetLogging", c.setLogging, error_) && ok;
    ok = resolve(module, "standinLcdCallCount", c.callCount, error_) && ok;
    ok = resolve(module, "standinLcdCallTotal", c.callTotal, error_) && ok;
    ok = resolve(module, "standinLcdGetCall", c.getCall, error_) && ok;
    ok = resolve(module, "standinLcdGetCallText", c.getCallText, error_) && ok;
    ok = resolve(module, "standinLcdGetLine", c.getLine, error_) && ok;
    ok = resolve(module, "standinLcdGetMonoLine", c.getMonoLine, error_) && ok;
    ok = resolve(module, "standinLcdChangeCount", c.changeCount, error_) && ok;
    ok = resolve(module, "standinLcdWaitForChange", c.waitForChange, error_) && ok;
    // All or nothing: the members test only loaded_, never single pointers.
    if (ok) {
        controls_ = c;
        loaded_ = true;
    }
}

std::string Display::path(Variant variant) {
    return joinPath(executableDirectory(), std::string(fileName(variant)) + KORVANE_MODULE_SUFFIX);
}

void Display::reset() const {
    if (loaded_) {
        controls_.reset();
    }
}

void Display::setConnected(bool connected) const {
    if (loaded_) {
        controls_.setConnected(connected ? 1 : 0);
    }
}

void Display::setMonoConnected(bool connected) const {
    if (loaded_) {
        controls_.setDeviceConnected(STANDIN_LCD_MONO, connected ? 1 : 0);
    }
}

void Display::setInitResult(bool result) const {
    if (loaded_) {
        controls_.setInitResult(result ? 1 : 0);
    }
}

// A library that did not load reads as not initialised.
bool Display::initialised() const {
    return loaded_ && controls_.isInitialised() != 0;
}

void Display::press(int mask, int queries) const {
    if (loaded_) {
        controls_.press(mask, queries);
    }
}

// Turns a time into a number of queries, rounded up so that the button is not let go early: 250 ms
// with a look every 100 ms gives (250 + 99) / 100 = 3.
void Display::hold(int mask, std::chrono::milliseconds duration, std::chrono::milliseconds lookEvery) const {
    // At least 1, since it is the divisor below.
    const long long every = std::max<long long>(1, lookEvery.count());
    // Even a zero duration is seen by one query.
    const long long looks = std::max<long long>(1, (duration.count() + every - 1) / every);
    // Capped before the cast, because a long duration with a short interval can exceed an int.
    press(mask, static_cast<int>(std::min<long long>(looks, INT32_MAX)));
}

void Display::hold(int mask, bool held) const {
    if (loaded_) {
        controls_.hold(mask, held ? 1 : 0);
    }
}

// Zero also stands for a library that did not load, so a caller who must tell the two apart has to
// check the loading first.
long long Display::queries(int mask) const {
    return loaded_ ? controls_.queryCount(mask) : 0;
}

long long Display::comingQueries(int mask) const {
    return loaded_ ? controls_.comingQueries(mask) : 0;
}

void Display::throwFrom(CallKind kind, int calls) const {
    if (loaded_) {
        controls_.throwFrom(static_cast<int>(kind), calls);
    }
}

void Display::refuseFrom(CallKind kind, int calls) const {
    if (loaded_) {
        controls_.refuseFrom(static_cast<int>(kind), calls);
    }
}

// Arms an action for a call of this kind. Arming the same kind again before it ran replaces the
// waiting action, also when another Display object armed it.
void Display::duringNextCall(CallKind kind, std::function<void()> action) const {
    if (!loaded_) {
        return;
    }
    Armed& armed = armedAction(kind);
    {
        // Stored before the library is told, because a call on another thread could otherwise
        // reach runArmed while the slot is still empty.
        std::lock_guard<std::mutex> lock(armed.mutex);
        armed.action = std::move(action);
    }
    controls_.duringNextCall(static_cast<int>(kind), &runArmed, &armed);
}

void Display::setLogging(bool enabled) const {
    if (loaded_) {
        controls_.setLogging(enabled ? 1 : 0);
    }
}

std::vector<Call> Display::calls(bool texts) const {
    std::vector<Call> result;
    if (!loaded_) {
        return result;
    }
    // The count is taken once, so calls logged during the loop are left out of the result.
    int total = controls_.callCount();
    result.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        StandinLcdCall raw{};
        // A reset from another thread may shorten the log while it is read.
        if (controls_.getCall(i, &raw) == 0) {
            break;
        }
        Call call;
        call.kind = static_cast<CallKind>(raw.kind);
        call.arg = raw.arg;
        call.red = raw.red;
        call.green = raw.green;
        call.blue = raw.blue;
        call.result = raw.result;
        call.timeNs = raw.timeNs;
        // Without texts the second trip into the library is saved for each call, and text stays
        // empty.
        if (texts) {
            call.text.resize(static_cast<std::size_t>(raw.textLength));
            controls_.getCallText(i, call.text.data(), raw.textLength);
        }
        result.push_back(std::move(call));
    }
    return result;
}

long long Display::count(CallKind kind) const {
    return loaded_ ? controls_.callTotal(static_cast<int>(kind)) : 0;
}

unsigned long long Display::changes() const {
    return loaded_ ? controls_.changeCount() : 0;
}

// Reads text and colours in the same control call, so they belong together. The first pass offers
// no room and only learns the length: a line of 16 units returns 16, the buffer grows to 16, and
// the second pass fits. An empty line returns at once, with its colours.
Line Display::line(int frame, int line) const {
    Line result;
    if (!loaded_) {
        return result;
    }
    // The line can change between sizing and reading; read until it fits.
    for (;;) {
        int rgb[3] = {0, 0, 0};
        int capacity = static_cast<int>(result.text.size());
        int length = controls_.getLine(frame, line, result.text.data(), capacity, rgb);
        // A negative length is a refusal by the library and ends in a default Line, not in another
        // round.
        if (length < 0) {
            return Line{};
        }
        if (length <= capacity) {
            // The line may have become shorter since the buffer was sized, so the surplus is cut
            // off.
            result.text.resize(static_cast<std::size_t>(length));
            result.red = rgb[0];
            result.green = rgb[1];
            result.blue = rgb[2];
            return result;
        }
        result.text.resize(static_cast<std::size_t>(length));
    }
}

Line Display::visible(int line) const {
    return this->line(STANDIN_LCD_FRAME_VISIBLE, line);
}

Line Display::written(int line) const {
    return this->line(STANDIN_LCD_FRAME_WRITTEN, line);
}

// Works by the same sizing loop as line, but without colours.
std::u16string Display::monoLine(int frame, int line) const {
    std::u16string text;
    if (!loaded_) {
        return text;
    }
    for (;;) {
        int capacity = static_cast<int>(text.size());
        int length = controls_.getMonoLine(frame, line, text.data(), capacity);
        if (length < 0) {
            return {};
        }
        // Serves both outcomes: it cuts the text to what was read when that fitted, and otherwise
        // makes room for the next round.
        text.resize(static_cast<std::size_t>(length));
        if (length <= capacity) {
            return text;
        }
    }
}

std::u16string Display::visibleMono(int line) const {
    return monoLine(STANDIN_LCD_FRAME_VISIBLE, line);
}

std::u16string Display::writtenMono(int line) const {
    return monoLine(STANDIN_LCD_FRAME_WRITTEN, line);
}

// Has STANDIN_LCD_MONO_LINES entries in every case, empty strings when the library did not load.
std::vector<std::string> Display::visibleMonoFrame() const {
    std::vector<std::string> lines;
    for (int line = 0; line < STANDIN_LCD_MONO_LINES; ++line) {
        lines.push_back(toUtf8(visibleMono(line)));
    }
    return lines;
}

// Evaluates the predicate before looking at the clock, so it runs at least once even with a zero
// timeout, and once more after the last wait.
bool Display::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) const {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time neither shortens nor stretches the timeout.
    const Clock::time_point deadline = Clock::now() + timeout;
    // Taken before each evaluation, so a change that lands between the
    // evaluation and the wait ends the wait at once instead of being missed.
    unsigned long long seen = changes();
    for (;;) {
        if (predicate()) {
            return true;
        }
        Clock::time_point now = Clock::now();
        // Without a library there is no change to wait for, so one evaluation decides.
        if (!loaded_ || now >= deadline) {
            return false;
        }
        // Rounded up, since 0.4 ms left would otherwise become a wait of 0 and the loop would spin
        // until the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // The cap keeps the value within an int; a longer timeout simply takes several rounds. The
        // returned count is the starting point for the next wait.
        seen = controls_.waitForChange(seen, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
    }
}

// Draws the title and the colour lines as a box. All rows are fetched and measured before anything
// is written, as the border needs the widest one.
std::string Display::render(bool ansiColour) const {
    Line rows[1 + STANDIN_LCD_COLOR_LINES];
    rows[0] = visibleTitle();
    for (int i = 0; i < STANDIN_LCD_COLOR_LINES; ++i) {
        rows[1 + i] = visible(i);
    }
    std::size_t width = MIN_BOX_WIDTH;
    for (Line& row : rows) {
        // Replaced before measuring, so the width holds for the text that is really written.
        row.text = printable(std::move(row.text));
        width = std::max(width, columns(row.text));
    }
    // The extra 2 covers the space on each side of the text.
    const std::string border = "+" + std::string(width + 2, '-') + "+\n";
    std::string out = border;
    for (std::size_t i = 0; i < 1 + STANDIN_LCD_COLOR_LINES; ++i) {
        const Line& row = rows[i];
        out += "| ";
        if (ansiColour) {
            // Sets the text colour as red;green;blue in a terminal escape sequence. It takes up no
            // columns, and the reset after the text keeps the colour off the padding and the
            // frame.
            out += "\x1b[38;2;" + components(row, ";") + "m";
        }
        out += toUtf8(row.text);
        if (ansiColour) {
            out += "\x1b[0m";
        }
        // Padding goes by columns, not by UTF-8 bytes: 5 columns in a box of 30 get 25 spaces. It
        // cannot go below zero, because width is the maximum over these same rows.
        out += std::string(width - columns(row.text), ' ') + " |";
        // Without terminal colours the values are written out behind the box instead.
        if (!ansiColour) {
            out += "  (" + components(row, ",") + ")";
        }
        out += "\n";
        if (i == 0) {
            out += border;
        }
    }
    out += border;
    return out;
}

std::string Display::renderMono() const {
    std::u16string rows[STANDIN_LCD_MONO_LINES];
    std::size_t width = MIN_MONO_BOX_WIDTH;
    for (int i = 0; i < STANDIN_LCD_MONO_LINES; ++i) {
        rows[i] = printable(visibleMono(i));
        // Measured after printable, as in render, so the subtraction below cannot underflow.
        width = std::max(width, columns(rows[i]));
    }
    const std::string border = "+" + std::string(width + 2, '-') + "+\n";
    std::string out = border;
    for (const std::u16string& row : rows) {
        out += "| " + toUtf8(row) + std::string(width - columns(row), ' ') + " |\n";
    }
    out += border;
    return out;
}

std::string toUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Joins the two halves: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // index then steps over the low half, which would otherwise be read again as a lone
            // surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = REPLACEMENT;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Accepts any bytes and does not fail: malformed input turns into replacement characters, and each
// round moves on by at least one byte.
std::u16string fromUtf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        // The smallest value that needs a sequence of this length; anything below it is an
        // overlong form. The bytes C0 80 decode to 0, which is less than 0x80, and are replaced.
        char32_t least = 0;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, is replaced on its own.
            out += static_cast<char16_t>(REPLACEMENT);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        for (; taken <= extra && i + taken < text.size(); ++taken) {
            unsigned char next = static_cast<unsigned char>(text[i + taken]);
            // The byte that breaks the sequence is not consumed. In E2 41 only E2 is replaced, and
            // 41 is read next as the letter A.
            if ((next & 0xC0) != 0x80) {
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 and then to
            // 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // A cut sequence, an overlong form, an encoded surrogate or a value
        // past U+10FFFF each become one replacement for the bytes they took.
        bool whole = taken == extra + 1;
        if (!whole || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = REPLACEMENT;
        }
        appendUtf16(out, c);
        i += taken;
    }
    return out;
}

}  // namespace standin
