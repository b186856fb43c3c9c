#include "messages/names.h"

#include "messages/utf8.h"

namespace {

struct TerminatedName {
    const char* data;
    bool endsAt(std::size_t at) const { return data[at] == '\0'; }
    // A NUL ends any sequence, so the decoder stops there by itself.
    std::size_t available(std::size_t) const { return 4; }
};

struct ViewedName {
    std::string_view data;
    bool endsAt(std::size_t at) const { return at >= data.size(); }
    std::size_t available(std::size_t at) const { return data.size() - at; }
};

template <class Name>
std::string clean(const Name& name, std::size_t keptBytes) {
    std::string shown;
    // The last byte shown is the name's byte before `at`.
    bool afterItsNeighbour = false;
    std::size_t at = 0;
    while (!name.endsAt(at)) {
        const char* from = &name.data[at];
        const unsigned char byte = static_cast<unsigned char>(*from);
        std::size_t taken = 1;
        const char* bytes = from;
        std::size_t length = 1;
        bool asItIs = true;
        if (byte == '\t' || byte == '\n' || byte == '\r') {
            if (byte == '\r' && !name.endsAt(at + 1) && from[1] == '\n')
                taken = 2;
            bytes = " ";
            asItIs = false;
        } else if (byte < 0x20 || byte == 0x7F) {
            at += taken;
            afterItsNeighbour = false;
            continue;
        } else if (byte >= 0x80) {
            const Utf8Character c = decodeUtf8(from, name.available(at));
            taken = length = c.length;
            if (showsAsReplacement(c, from, afterItsNeighbour)) {
                bytes = REPLACEMENT_UTF8;
                length = sizeof REPLACEMENT_UTF8 - 1;
                asItIs = false;
            }
        }
        if (shown.size() + length > keptBytes)
            break;
        shown.append(bytes, length);
        at += taken;
        afterItsNeighbour = asItIs;
    }
    return shown;
}

}  // namespace

std::string cleanName(std::string_view name) {
    return clean(ViewedName{name}, SIZE_MAX);
}

std::string cleanName(const char* name, std::size_t keptBytes) {
    return name ? clean(TerminatedName{name}, keptBytes) : std::string();
}
