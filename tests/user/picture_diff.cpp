// Compares two PNG pictures by their decoded pixels: they match when they have
// the same size and at most MAX_DIFFERENT pixels differ by more than
// CHANNEL_TOLERANCE in a colour channel, enough to forgive a font engine's
// antialiasing drifting between library versions, not a changed character.
// Exit code 0 when they match, 1 when not, 2 when one cannot be read.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int CHANNEL_TOLERANCE = 48;
constexpr long MAX_DIFFERENT = 16;

cairo_surface_t* load(const char* path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", path, cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

// Both decode to 32 bits a pixel (ARGB32 or RGB24); alpha counts only when
// both have it, so an opaque picture matches one saved without alpha.
std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x];
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        value |= 0xFF000000u;
    return value;
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(difference) > CHANNEL_TOLERANCE)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane_picture_diff EXPECTED.png ACTUAL.png\n");
        return 2;
    }
    cairo_surface_t* expected = load(argv[1]);
    cairo_surface_t* actual = load(argv[2]);
    if (!expected || !actual)
        return 2;
    const int width = cairo_image_surface_get_width(expected);
    const int height = cairo_image_surface_get_height(expected);
    if (width != cairo_image_surface_get_width(actual) || height != cairo_image_surface_get_height(actual)) {
        std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", argv[1], width, height, argv[2],
                     cairo_image_surface_get_width(actual), cairo_image_surface_get_height(actual));
        return 1;
    }
    long different = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!near(pixel(expected, x, y), pixel(actual, x, y))) {
                if (different++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    cairo_surface_destroy(expected);
    cairo_surface_destroy(actual);
    if (different > MAX_DIFFERENT) {
        std::fprintf(stderr, "%s and %s differ in %ld pixels, the first at (%d, %d)\n", argv[1], argv[2],
                     different, firstX, firstY);
        return 1;
    }
    return 0;
}
