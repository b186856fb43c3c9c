/*
 * Prefixes list rows with a selector or blanks; markedRow's blanks align only with two-column
 * marks.
 */
#include "view/screen_draw.h"

std::string markedRow(bool marked, const char* mark, std::string_view text) {
    std::string row = marked ? mark : "  ";
    row += text;
    return row;
}

std::string selectorRow(bool selected, std::string_view text) {
    std::string row = selected ? " > " : "   ";
    row += text;
    return row;
}
