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

bool isPlain(char c) {
    return c >= 0x20 && c < 0x7F;
}

// Hands each piece of the name as shown to `show` and returns how many bytes
// they take together.
template <class Name, class Show>
std::size_t clean(const Name& name, std::size_t keptBytes, Show&& show) {
    std::size_t shown = 0;
    // The last byte shown is the name's byte before `at`; before the first
    // nothing is shown.
    bool afterItsNeighbour = true;
    std::size_t at = 0;
    while (!name.endsAt(at)) {
        const char* from = &name.data[at];
        // Printable ASCII, most of a name, as it is.
        std::size_t plain = 0;
        while (shown + plain < keptBytes && !name.endsAt(at + plain) && isPlain(from[plain]))
            ++plain;
        if (plain > 0) {
            show(from, plain);
            shown += plain;
            at += plain;
            afterItsNeighbour = true;
            continue;
        }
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
        if (shown + length > keptBytes)
            break;
        show(bytes, length);
        shown += length;
        at += taken;
        afterItsNeighbour = asItIs;
    }
    return shown;
}

// Measured first, so that the name held takes no more than it needs.
template <class Name>
std::string clean(const Name& name, std::size_t keptBytes) {
    std::string shown;
    shown.reserve(clean(name, keptBytes, [](const char*, std::size_t) {}));
    clean(name, keptBytes, [&](const char* bytes, std::size_t length) { shown.append(bytes, length); });
    return shown;
}

}  // namespace

std::string cleanName(std::string_view name) {
    return clean(ViewedName{name}, SIZE_MAX);
}

std::string cleanName(const char* name, std::size_t keptBytes) {
    return name ? clean(TerminatedName{name}, keptBytes) : std::string();
}
