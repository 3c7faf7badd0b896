// The monospace font the pages are drawn with (DejaVu Sans Mono through fontconfig; another
// monospace face where it is missing), regular and bold, and for every code page 437
// character its glyph in each and its text in UTF-8, and those of the national sets' characters.
// Loaded once per process.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace tarvin::render {

class GlyphFaces {
 public:
  static const GlyphFaces& shared();
  // DejaVu Sans (or another face where it is missing), for proportional spacing.
  static const GlyphFaces& proportional();
  ~GlyphFaces();
  GlyphFaces(const GlyphFaces&) = delete;
  GlyphFaces& operator=(const GlyphFaces&) = delete;

  cairo_font_face_t* face(bool bold) const { return faces_[bold]; }
  unsigned long glyph(bool bold, uint8_t character) const { return glyphs_[bold][character]; }
  const std::string& utf8(uint8_t character) const { return utf8_[character]; }
  // The same for `character` printed in a national set (national_sets.h).
  unsigned long glyph(bool bold, uint8_t set, uint8_t character) const;
  const std::string& utf8(uint8_t set, uint8_t character) const;

  // Of the regular face at a size of 1: the advance of an M (of every character in the
  // monospace face) and the height of a capital.
  double advance() const { return advance_; }
  double capitalHeight() const { return capitalHeight_; }

 private:
  explicit GlyphFaces(const char* family);

  std::array<cairo_font_face_t*, 2> faces_{};
  std::array<std::array<unsigned long, 256>, 2> glyphs_{};
  std::array<std::string, 256> utf8_;
  // The characters of the national sets that code page 437 does not have at their codes.
  struct National {
    std::array<unsigned long, 2> glyphs{};
    std::string utf8;
  };
  std::map<char32_t, National> national_;
  double advance_ = 0.6;
  double capitalHeight_ = 0.73;
};

}  // namespace tarvin::render
