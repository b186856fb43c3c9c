/*
 * Checks three text conversions by their return values alone, with no plugin record or display:
 * UTF-8 to UTF-16, client text cut to a row's columns, and integers to decimal. Tables hold most
 * inputs beside their results, and a loop calls the conversion once for a row. The expectations
 * are non-fatal, so a failing row does not hide those after it, and its name or value appears in
 * the message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "messages/text.h"

namespace {

// The Unicode replacement character. One stands for each invalid byte, not for each broken
// sequence: E2 82 followed by "x" gives two of them and then the "x".
constexpr char16_t R = 0xFFFD;

struct WidenCase {
    const char* name;
    // Built from a plain literal, so it would end at a zero byte; the embedded zero is therefore
    // tested apart, with an explicit length.
    std::string input;
    std::u16string expected;
};

// Literals are split where a hex escape would otherwise swallow the next
// character ("\xC3" "a").
const WidenCase WIDEN_CASES[] = {
    {"empty", "", u""},
    {"ascii", "Hello, World! ~", u"Hello, World! ~"},
    {"ascii bounds", "\x01\x7F", u"\u0001\u007F"},

    {"two bytes, lowest", "\xC2\x80", u"\u0080"},
    {"two bytes",
     "Gr\xC3\xBC\xC3\x9F"
     "e",
     u"Gr\u00FC\u00DFe"},
    {"two bytes, highest", "\xDF\xBF", u"\u07FF"},
    {"three bytes, lowest", "\xE0\xA0\x80", u"\u0800"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"three bytes, below surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"three bytes, above surrogates", "\xEE\x80\x80", u"\uE000"},
    {"three bytes, highest", "\xEF\xBF\xBF", u"\uFFFF"},
    {"four bytes, lowest", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
    {"four bytes",
     "a\xF0\x9F\x98\x80"
     "b",
     {u'a', 0xD83D, 0xDE00, u'b'}},
    {"four bytes, highest", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},

    {"stray continuation",
     "a\x80"
     "b",
     {u'a', R, u'b'}},
    {"stray continuations", "\xBF\x80", {R, R}},
    {"lone lead before ascii",
     "\xC3"
     "a",
     {R, u'a'}},
    {"lone lead before a valid pair", "\xC3\xC3\xA9", {R, 0x00E9}},
    {"overlong C0", "\xC0\xAF", {R, R}},
    {"overlong C1", "\xC1\xBF", {R, R}},
    {"overlong E0 80", "\xE0\x80\xAF", {R, R, R}},
    {"overlong E0 9F", "\xE0\x9F\xBF", {R, R, R}},
    {"overlong F0 8F", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
    {"surrogate, lowest", "\xED\xA0\x80", {R, R, R}},
    {"surrogate, highest", "\xED\xBF\xBF", {R, R, R}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"lead F5", "\xF5\x80\x80\x80", {R, R, R, R}},
    {"lead F8, five bytes", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
    {"lead FE and FF", "\xFE\xFF", {R, R}},
    {"three bytes broken by ascii",
     "\xE2\x82"
     "x",
     {R, R, u'x'}},
    {"truncated two bytes at the end", "ab\xC3", {u'a', u'b', R}},
    {"truncated three bytes at the end", "ab\xE2\x82", {u'a', u'b', R, R}},
    {"truncated four bytes at the end", "\xF0\x9F\x98", {R, R, R}},
};

TEST(WidenText, DecodesUtf8AndReplacesEachInvalidByte) {
    for (const WidenCase& c : WIDEN_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widenText(c.input), c.expected);
    }
}

// The length is the view's, not up to the first zero: the overlay hands over
// pieces cut out of a longer text.
TEST(WidenText, ConvertsExactlyTheViewedBytes) {
    const std::string text = "abc\xC3\xA9z";
    // Four bytes end between C3 and A9, so each half is invalid in its own call; nothing carries
    // over to the next piece.
    EXPECT_EQ(widenText(std::string_view(text).substr(0, 4)), (std::u16string{u'a', u'b', u'c', R}));
    EXPECT_EQ(widenText(std::string_view(text).substr(4)), (std::u16string{R, u'z'}));
    EXPECT_EQ(widenText(std::string_view("a\0b", 3)), (std::u16string{u'a', 0, u'b'}));
}

// A row of the client's text (a refused move's reason): cut between
// characters as a reader sees them, control characters not shown.
TEST(RowText, FitsTheColumnsBetweenWholeCharacters) {
    // Eight of the nine columns, leaving one: too few for a two-column character, which is dropped
    // whole, but enough for an "e" with its combining accent.
    const std::string x8(8, 'x');
    const struct {
        const char* name;
        const char* text;
        std::string row;
    } cases[] = {
        {"fits", "no room", "no room"},
        {"cut at the columns", "channel is full", "channel i"},
        {"a wide character that would pass the end", "xxxxxxxx\u4E2D", x8},
        {"a wide character on the last two columns", "xxxxxxx\u4E2D!", "xxxxxxx\u4E2D"},
        {"an accent adds no column", "xxxxxxxxe\u0301!", x8 + "e\u0301"},
        {"an emoji drawn as emoji takes two", "xxxxxxxx\u2764\uFE0F", x8},
        {"control characters are left out",
         "a\tb\nc\x7F"
         "d\xC2\x85"
         "e",
         "abcde"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowText(c.text, 9), c.row);
    }
    EXPECT_EQ(rowText(nullptr, 9), "");
}

// The minimum is the edge case: its magnitude, 2147483648, does not fit in an int32_t, so negating
// it in that type before writing digits would overflow.
TEST(NumberText, WritesPlainDecimal) {
    const struct {
        std::int32_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {1234567, "1234567"},
        {-305, "-305"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value), c.expected) << c.value;
}

}  // namespace
