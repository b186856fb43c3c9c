#include "messages/column_cut.h"

#include "messages/utf8.h"

std::string_view cutToColumns(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    std::size_t at = 0;
    ColumnRun run = columnRunOf(0);
    while (at < text.size()) {
        const Utf8Character c = decodeUtf8(text.data() + at, text.size() - at);
        if (c.codePoint < run.first || c.codePoint > run.last)
            run = columnRunOf(c.codePoint);
        const std::size_t width = static_cast<std::size_t>(run.columns);
        if (used + width > columns)
            break;
        used += width;
        at += c.length;
    }
    return text.substr(0, at);
}
