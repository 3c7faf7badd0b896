/*
 * Turns one-byte printer characters into glyph indices and UTF-8 text for one font family, in
 * regular and bold. The constructor does all the work: it fills the texts first, because glyphs
 * are looked up by text, then takes each weight's glyphs and measures the regular face. Lookups
 * that name a national set ask nationalCharacter first and use the code page 437 tables when it
 * answers 0. The two instances are built on first use and only read after that.
 */
#include "glyph_faces.h"

#include "cp437.h"
#include "national_sets.h"

namespace tarvin::render {
namespace {

// Encodes up to three bytes, so c must not lie above U+FFFF. U+00E9 becomes C3 A9 and U+2592
// becomes E2 96 92.
std::string utf8Of(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | c >> 6);
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | c >> 12);
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

// A face at a size of 1, for looking up glyphs and measuring them.
cairo_scaled_font_t* unitFont(cairo_font_face_t* face) {
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  // With metric hinting on, advances are rounded to whole units, and at size 1 an advance of 0.6
  // would become 1.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &identity, &identity, options);
  cairo_font_options_destroy(options);
  return font;
}

// The glyph of one character's text; 0 (the face's missing glyph) when it has none.
unsigned long glyphOf(cairo_scaled_font_t* font, const std::string& text) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  unsigned long glyph = 0;
  // With glyphs null on entry cairo allocates the array, which is freed below whatever the
  // outcome. Text that yields more or fewer glyphs than one keeps 0.
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()),
                                       &glyphs, &count, nullptr, nullptr,
                                       nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1) {
    glyph = glyphs[0].index;
  }
  cairo_glyph_free(glyphs);
  return glyph;
}

}  // namespace

const GlyphFaces& GlyphFaces::shared() {
  static const GlyphFaces faces("DejaVu Sans Mono");
  return faces;
}

const GlyphFaces& GlyphFaces::proportional() {
  static const GlyphFaces faces("DejaVu Sans");
  return faces;
}

GlyphFaces::GlyphFaces(const char* family) {
  for (int character = 0; character < 256; ++character)
    utf8_[character] = utf8Of(cp437ToUnicode(static_cast<uint8_t>(character)));
  // The national lookups below use what find() returns without comparing it to end(), so each set
  // and code they are asked for must be covered here if nationalCharacter gives it a character.
  // The map is keyed by character, so one shared by several sets is stored once.
  for (uint8_t set = 1; set < kNationalSets; ++set) {
    for (uint8_t code = 0x20; code < 0x80; ++code) {
      if (const char32_t c = nationalCharacter(set, code); c != 0) national_[c].utf8 = utf8Of(c);
    }
  }
  for (int bold = 0; bold < 2; ++bold) {
    faces_[bold] = cairo_toy_font_face_create(
        family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_scaled_font_t* font = unitFont(faces_[bold]);
    for (int character = 0; character < 256; ++character)
      glyphs_[bold][character] = glyphOf(font, utf8_[character]);
    for (auto& [character, national] : national_)
      national.glyphs[bold] = glyphOf(font, national.utf8);
    // If the font fails or a measure is not positive, the defaults in the header stay, so that
    // drawing code can divide by both measures.
    if (!bold && cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS) {
      cairo_glyph_t capital{.index = glyphs_[0]['H'], .x = 0, .y = 0};
      cairo_glyph_t wide{.index = glyphs_[0]['M'], .x = 0, .y = 0};
      cairo_text_extents_t extents;
      cairo_text_extents_t wideExtents;
      cairo_scaled_font_glyph_extents(font, &capital, 1, &extents);
      cairo_scaled_font_glyph_extents(font, &wide, 1, &wideExtents);
      if (wideExtents.x_advance > 0 && extents.height > 0) {
        advance_ = wideExtents.x_advance;
        capitalHeight_ = extents.height;
      }
    }
    cairo_scaled_font_destroy(font);
  }
}

// Read by LeakSanitizer in sanitizer builds, unused otherwise: fontconfig keeps what it loads
// (its configuration, the patterns of the faces cairo asks for) until the process ends, and
// frees none of it at exit. Quietly, so that programs' standard error stays their own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

unsigned long GlyphFaces::glyph(bool bold, uint8_t set, uint8_t character) const {
  const char32_t national = nationalCharacter(set, character);
  return national == 0 ? glyph(bold, character) : national_.find(national)->second.glyphs[bold];
}

const std::string& GlyphFaces::utf8(uint8_t set, uint8_t character) const {
  const char32_t national = nationalCharacter(set, character);
  return national == 0 ? utf8(character) : national_.find(national)->second.utf8;
}

GlyphFaces::~GlyphFaces() {
  // Drops the reference taken for each weight in the constructor.
  for (cairo_font_face_t* face : faces_)
    cairo_font_face_destroy(face);
}

}  // namespace tarvin::render
