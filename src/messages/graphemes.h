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

// characterRunOf for a walk through a text: ASCII from a table made once,
// anything else from the run last looked up while the next character is in
// it, since a text's characters come in runs of one script.
class CharacterRuns {
  public:
    const CharacterRun& of(char32_t codePoint) {
        if (codePoint < 0x80)
            return ascii()[codePoint];
        if (codePoint < last_.first || codePoint > last_.last)
            last_ = characterRunOf(codePoint);
        return last_;
    }

  private:
    static const CharacterRun* ascii();
    // Empty at first, so the first character beyond ASCII looks up its own.
    CharacterRun last_{1, 0, GraphemeBreak::Other, false, false, false, 1};
};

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

namespace graphemes_detail {

inline bool isControl(GraphemeBreak b) {
    return b == GraphemeBreak::Control || b == GraphemeBreak::CR || b == GraphemeBreak::LF;
}

// No break between the two, by the rules GB3 to GB13 of UAX #29.
inline bool joins(const ClusterState& state, const CharacterRun& character) {
    using G = GraphemeBreak;
    const G before = state.previous;
    const G after = character.graphemeBreak;
    if (before == G::CR && after == G::LF)
        return true;
    if (isControl(before) || isControl(after))
        return false;
    // Hangul syllables.
    if (before == G::L && (after == G::L || after == G::V || after == G::LV || after == G::LVT))
        return true;
    if ((before == G::LV || before == G::V) && (after == G::V || after == G::T))
        return true;
    if ((before == G::LVT || before == G::T) && after == G::T)
        return true;
    if (after == G::Extend || after == G::ZWJ || after == G::SpacingMark || before == G::Prepend)
        return true;
    if (state.pictographicJoiner && character.extendedPictographic)
        return true;
    // Regional indicators pair up into flags, from the first of a run on.
    return before == G::RegionalIndicator && after == G::RegionalIndicator && state.oddRegional;
}

}  // namespace graphemes_detail

// Whether a cluster starts at this character, the next one of a text read from
// its start with `state` fresh; updates `state` to take it in. The rules are
// those of Unicode 15.0: its data has no Indic_Conjunct_Break property, so
// there is no rule that keeps a consonant after a virama in the cluster before.
// Inline: the cut of a long text calls it for every character.
inline bool startsCluster(ClusterState& state, const CharacterRun& character) {
    const GraphemeBreak after = character.graphemeBreak;
    const bool starts = !state.started || !graphemes_detail::joins(state, character);
    state.pictographicJoiner = after == GraphemeBreak::ZWJ && state.pictographic;
    state.pictographic =
        character.extendedPictographic || (state.pictographic && after == GraphemeBreak::Extend);
    state.oddRegional = after == GraphemeBreak::RegionalIndicator &&
                        !(state.started && !starts && state.previous == GraphemeBreak::RegionalIndicator);
    state.previous = after;
    state.started = true;
    return starts;
}
