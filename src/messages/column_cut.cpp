#include "messages/column_cut.h"

#include "messages/graphemes.h"
#include "messages/utf8.h"

std::string_view cutToColumns(std::string_view text, std::size_t columns) {
    ClusterState state;
    std::size_t used = 0;
    // Where the cluster being read began, and what it takes.
    std::size_t clusterStart = 0;
    std::size_t clusterColumns = 0;
    std::size_t clusterCharacters = 0;
    bool clusterIsEmoji = false;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = decodeUtf8(text.data() + at, text.size() - at);
        const CharacterRun character = characterRunOf(c.codePoint);
        if (startsCluster(state, character)) {
            clusterStart = at;
            clusterColumns = character.columns == 2 || character.emojiPresentation ? 2 : 1;
            clusterCharacters = 1;
            clusterIsEmoji = character.emoji;
            used += clusterColumns;
        } else if (++clusterCharacters == 2 && c.codePoint == 0xFE0F && clusterIsEmoji &&
                   clusterColumns == 1) {
            // An emoji of text presentation followed by the emoji variation
            // selector is drawn as emoji.
            ++clusterColumns;
            ++used;
        }
        if (used > columns)
            return text.substr(0, clusterStart);
        at += c.length;
    }
    return text;
}
