// What a reader sees as one character: an extended grapheme cluster of Unicode
// (UAX #29), such as e and a combining accent, a flag, or a family emoji made
// of several joined ones. A display line is cut only between clusters, and a
// cluster takes the columns of its first character. The properties come from
// Unicode's own data files (Debian's unicode-data package), turned into tables
// at build time, so the rules below follow the version that package ships.
#pragma once

#include <cstdint>

enum class GraphemeBreak : std::uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
};

// The properties of a code point and the longest run of code points around it
// that share all of them, so that a caller can skip the tables for the
// characters that follow: a text is mostly of one script.
struct CharacterRun {
    char32_t first;
    char32_t last;
    GraphemeBreak graphemeBreak;
    bool extendedPictographic;
    bool emoji;
    bool emojiPresentation;
    // As characterColumns (messages/utf8.h) gives them.
    int columns;
};
CharacterRun characterRunOf(char32_t codePoint);

// What startsCluster must remember of the characters before the next one.
struct ClusterState {
    bool started = false;
    GraphemeBreak previous = GraphemeBreak::Other;
    // Since the last Extended_Pictographic character only Extend ones came.
    bool pictographic = false;
    // The previous character is a ZWJ that follows such a run.
    bool pictographicJoiner = false;
    // The previous character ends an odd run of regional indicators.
    bool oddRegional = false;
};

// Whether a cluster starts at this character, the next one of a text read from
// its start with `state` fresh; updates `state` to take it in. The rules are
// those of Unicode 15.0: its data has no Indic_Conjunct_Break property, so
// there is no rule that keeps a consonant after a virama in the cluster before.
bool startsCluster(ClusterState& state, const CharacterRun& character);
