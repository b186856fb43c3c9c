#include "view/screen_draw.h"

std::string markedRow(bool marked, const char* mark, std::string_view text) {
    std::string row = marked ? mark : "  ";
    row += text;
    return row;
}
