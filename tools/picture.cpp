#include "picture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include "lcd/lcd_api.h"

namespace picture {

namespace {

// The colour display is 320 x 240. A title bar of 32 px and eight lines of
// 26 px fill its height exactly; the last pixel row of the title bar is a
// dark rule that sets it apart. Text starts 6 px from the left edge and is
// cut at the right edge, as the display cuts it.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int TITLE_HEIGHT = 32;
constexpr int LINE_HEIGHT = 26;
static_assert(TITLE_HEIGHT + lcd::LINE_COUNT * LINE_HEIGHT == HEIGHT, "the rows fill the display");
constexpr int LEFT_MARGIN = 6;
// Baselines sit at a fixed height in their rows, so a line whose glyphs come
// from a taller fallback font (CJK, emoji) stays level with the others.
constexpr int TITLE_BASELINE = 23;
constexpr int LINE_BASELINE = 19;
constexpr double RULE_GREY = 0.25;

// The monochrome display is 160 x 43: four lines of 10 px below one another,
// drawn in pixels that are on or off, then each pixel made a square of
// MONO_SCALE so that the picture can be read. Its own small font is stood in
// for by DejaVu Sans Mono at 9 px, of which about 26 characters fit a line,
// as on the display.
constexpr int MONO_WIDTH = 160;
constexpr int MONO_HEIGHT = 43;
constexpr int MONO_SCALE = 3;
constexpr int MONO_LINE_HEIGHT = 10;
constexpr int MONO_TOP = 2;
constexpr int MONO_LEFT = 2;
constexpr int MONO_BASELINE = 8;
constexpr int MONO_PIXELS = 9;
constexpr const char* MONO_FAMILY = "DejaVu Sans Mono";
// Dark pixels on a pale glass.
constexpr double MONO_GLASS[3] = {0.78, 0.82, 0.72};
constexpr double MONO_INK[3] = {0.08, 0.10, 0.08};
static_assert(MONO_TOP + lcd::MONO_LINE_COUNT * MONO_LINE_HEIGHT <= MONO_HEIGHT, "the lines fit the display");

// DejaVu Sans for Latin, Greek and Cyrillic; Noto Sans CJK and Noto Color
// Emoji for what DejaVu lacks, as a desktop falls back to them.
constexpr const char* FAMILY = "DejaVu Sans";
constexpr int TITLE_PIXELS = 18;
constexpr int LINE_PIXELS = 16;
struct FontFile {
    const char* path;
    const char* package;
};
const FontFile FONT_FILES[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "fonts-noto-cjk"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "fonts-noto-cjk"},
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "fonts-noto-color-emoji"},
};
// Fallback picks fonts by language; fixed, so the locale does not choose.
constexpr const char* LANGUAGE = "en";
// The one rule of the configuration: emoji come as bitmaps of one size, which
// a desktop scales to the size of the text around them.
constexpr const char* SCALE_BITMAPS = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix>
          <name>pixelsizefixupfactor</name> <double>0</double>
          <double>0</double> <name>pixelsizefixupfactor</name>
        </matrix>
      </times>
    </edit>
    <edit name="size" mode="assign">
      <divide><name>size</name><name>pixelsizefixupfactor</name></divide>
    </edit>
  </match>
</fontconfig>
)";

}  // namespace

struct Renderer {
    FcConfig* fonts = nullptr;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoFontDescription* titleFont = nullptr;
    PangoFontDescription* lineFont = nullptr;
    PangoFontDescription* monoFont = nullptr;
    // Pixels on or off, as the monochrome display has them.
    PangoContext* monoContext = nullptr;
};

namespace {

PangoFontDescription* font(PangoWeight weight, int pixels, const char* family = FAMILY) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family);
    pango_font_description_set_weight(description, weight);
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    return description;
}

// Greyscale antialiasing without hinting: what is left to the font engine's
// defaults differs between machines, these do not.
cairo_font_options_t* fixedFontOptions(cairo_antialias_t antialias = CAIRO_ANTIALIAS_GRAY) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    return options;
}

void drawRow(Renderer& renderer, cairo_t* cr, const standin::Line& line, const PangoFontDescription* font,
             int top, int height, int baseline) {
    const std::string text = standin::toUtf8(line.text);
    if (text.empty())
        return;
    PangoLayout* layout = pango_layout_new(renderer.context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    cairo_save(cr);
    cairo_rectangle(cr, 0, top, WIDTH, height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, line.red / 255.0, line.green / 255.0, line.blue / 255.0);
    cairo_move_to(cr, LEFT_MARGIN, top + baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace

Renderer* openRenderer(std::string& error) {
    for (const FontFile& file : FONT_FILES) {
        if (access(file.path, R_OK) != 0) {
            error = std::string("missing font ") + file.path + " (Debian package " + file.package +
                    "; scripts/ensure-tools.sh installs it)";
            return nullptr;
        }
    }
    // A configuration of our own, without the system's files: only these
    // fonts, and none of the machine's substitution rules.
    Renderer* renderer = new Renderer;
    renderer->fonts = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(renderer->fonts, reinterpret_cast<const FcChar8*>(SCALE_BITMAPS),
                                        FcTrue)) {
        error = "fontconfig rejects the renderer's configuration";
        closeRenderer(renderer);
        return nullptr;
    }
    for (const FontFile& file : FONT_FILES) {
        if (!FcConfigAppFontAddFile(renderer->fonts, reinterpret_cast<const FcChar8*>(file.path))) {
            error = std::string("fontconfig cannot read ") + file.path;
            closeRenderer(renderer);
            return nullptr;
        }
    }
    renderer->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!renderer->fontMap || !PANGO_IS_FC_FONT_MAP(renderer->fontMap)) {
        error = "Pango offers no fontconfig font map";
        closeRenderer(renderer);
        return nullptr;
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(renderer->fontMap), renderer->fonts);
    renderer->context = pango_font_map_create_context(renderer->fontMap);
    cairo_font_options_t* options = fixedFontOptions();
    pango_cairo_context_set_font_options(renderer->context, options);
    cairo_font_options_destroy(options);
    pango_context_set_language(renderer->context, pango_language_from_string(LANGUAGE));
    pango_context_set_base_dir(renderer->context, PANGO_DIRECTION_LTR);
    renderer->titleFont = font(PANGO_WEIGHT_BOLD, TITLE_PIXELS);
    renderer->lineFont = font(PANGO_WEIGHT_NORMAL, LINE_PIXELS);
    renderer->monoContext = pango_font_map_create_context(renderer->fontMap);
    cairo_font_options_t* monoOptions = fixedFontOptions(CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(renderer->monoContext, monoOptions);
    cairo_font_options_destroy(monoOptions);
    pango_context_set_language(renderer->monoContext, pango_language_from_string(LANGUAGE));
    pango_context_set_base_dir(renderer->monoContext, PANGO_DIRECTION_LTR);
    renderer->monoFont = font(PANGO_WEIGHT_NORMAL, MONO_PIXELS, MONO_FAMILY);
    return renderer;
}

void closeRenderer(Renderer* renderer) {
    if (!renderer)
        return;
    if (renderer->titleFont)
        pango_font_description_free(renderer->titleFont);
    if (renderer->lineFont)
        pango_font_description_free(renderer->lineFont);
    if (renderer->monoFont)
        pango_font_description_free(renderer->monoFont);
    if (renderer->monoContext)
        g_object_unref(renderer->monoContext);
    if (renderer->context)
        g_object_unref(renderer->context);
    if (renderer->fontMap)
        g_object_unref(renderer->fontMap);
    if (renderer->fonts)
        FcConfigDestroy(renderer->fonts);
    delete renderer;
}

bool writePng(Renderer& renderer, const standin::Display& display, const std::string& path,
              std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    pango_cairo_update_context(cr, renderer.context);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, RULE_GREY, RULE_GREY, RULE_GREY);
    cairo_rectangle(cr, 0, TITLE_HEIGHT - 1, WIDTH, 1);
    cairo_fill(cr);
    drawRow(renderer, cr, display.visibleTitle(), renderer.titleFont, 0, TITLE_HEIGHT - 1, TITLE_BASELINE);
    for (int line = 0; line < lcd::LINE_COUNT; ++line) {
        drawRow(renderer, cr, display.visible(line), renderer.lineFont, TITLE_HEIGHT + line * LINE_HEIGHT,
                LINE_HEIGHT, LINE_BASELINE);
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool writeMonoPng(Renderer& renderer, const standin::Display& display, const std::string& path,
                  std::string& error) {
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, MONO_WIDTH, MONO_HEIGHT);
    cairo_t* cr = cairo_create(pixels);
    pango_cairo_update_context(cr, renderer.monoContext);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, MONO_GLASS[0], MONO_GLASS[1], MONO_GLASS[2]);
    cairo_paint(cr);
    for (int line = 0; line < lcd::MONO_LINE_COUNT; ++line) {
        const std::string text = standin::toUtf8(display.visibleMono(line));
        if (text.empty())
            continue;
        PangoLayout* layout = pango_layout_new(renderer.monoContext);
        pango_layout_set_font_description(layout, renderer.monoFont);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        const int top = MONO_TOP + line * MONO_LINE_HEIGHT;
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, MONO_WIDTH, MONO_LINE_HEIGHT);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, MONO_INK[0], MONO_INK[1], MONO_INK[2]);
        cairo_move_to(cr, MONO_LEFT,
                      top + MONO_BASELINE - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    }
    cairo_destroy(cr);

    cairo_surface_t* scaled =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, MONO_WIDTH * MONO_SCALE, MONO_HEIGHT * MONO_SCALE);
    cairo_t* big = cairo_create(scaled);
    cairo_scale(big, MONO_SCALE, MONO_SCALE);
    cairo_set_source_surface(big, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(big), CAIRO_FILTER_NEAREST);
    cairo_paint(big);
    cairo_destroy(big);
    cairo_surface_destroy(pixels);
    const cairo_status_t status = cairo_surface_write_to_png(scaled, path.c_str());
    cairo_surface_destroy(scaled);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace picture
