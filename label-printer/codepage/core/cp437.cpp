/*
 * Converts both ways between code page 437 and Unicode, and turns UTF-8 text into code page bytes.
 * ASCII is passed through by range checks, and the other codes are looked up in two tables.
 * hostTextToCp437 walks its input, has readUtf8 decode one sequence at a time and hands each
 * complete character to unicodeToCp437. Nothing is kept between calls.
 */
#include "cp437.h"

#include <array>

namespace tarvin {
namespace {

// Glyphs of the codes below 32 and from 127 upward; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> kLow = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

// Index 0 is code 127, so the 129 entries reach exactly to 255; both conversions subtract or add
// that 127.
constexpr std::array<char32_t, 129> kHigh = {
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',     U'ê', U'ë', U'è', U'ï', U'î', U'ì',
    U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',     U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£',
    U'¥', U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',     U'ª', U'º', U'¿', U'⌐', U'¬', U'½',
    U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',     U'╡', U'╢', U'╖', U'╕', U'╣', U'║',
    U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',     U'─', U'┼', U'╞', U'╟', U'╚', U'╔',
    U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',     U'╙', U'╘', U'╒', U'╓', U'╫', U'╪',
    U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',     U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',     U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷',
    U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

}  // namespace

char32_t cp437ToUnicode(uint8_t character) {
  if (character < 32) return kLow[character];
  if (character < 127) return character;
  return kHigh[character - 127];
}

int unicodeToCp437(char32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  // Only the upper table is searched, so a glyph found only in kLow yields -1. U+00DF sits at
  // index 98 and gives 225.
  for (int character = 127; character < 256; ++character) {
    if (kHigh[character - 127] == codePoint) return character;
  }
  return -1;
}

Utf8Sequence readUtf8(std::string_view bytes) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  const size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. C3 BC starts as 3, then becomes 3 << 6 | 0x3C, which is U+00FC.
  Utf8Sequence sequence{length, length > 0 ? 1U : 0U,
                        length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length))};
  while (sequence.valid < length && sequence.valid < bytes.size()) {
    const auto next = static_cast<uint8_t>(bytes[sequence.valid]);
    // The offending byte is not counted, so valid stays below length and the caller sees a broken
    // sequence.
    if ((next & 0xC0) != 0x80) break;
    sequence.codePoint = sequence.codePoint << 6 | (next & 0x3F);
    ++sequence.valid;
  }
  return sequence;
}

std::string hostTextToCp437(std::string_view text) {
  std::string shown;
  size_t at = 0;
  while (at < text.size()) {
    const Utf8Sequence sequence = readUtf8(text.substr(at));
    const bool whole = sequence.length > 0 && sequence.valid == sequence.length;
    const int character =
        whole && sequence.codePoint >= 32 ? unicodeToCp437(sequence.codePoint) : -1;
    shown.push_back(character < 0 ? '?' : static_cast<char>(character));
    at += whole ? sequence.length : 1;
  }
  return shown;
}

}  // namespace tarvin
