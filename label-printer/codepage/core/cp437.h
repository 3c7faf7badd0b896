// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvin {

// The glyph the PC shows for `character`, control codes included (1 is a
// smiling face, 24 an up arrow, 205 a double line); 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t character);

// The code page 437 character for `codePoint`, or -1 when it has none. The
// glyphs of control codes have none: the code would act, not show.
int unicodeToCp437(char32_t codePoint);

// The UTF-8 sequence at the start of `bytes` (not empty): its length by its
// lead byte (0 for a byte that leads none), how many of its bytes are there
// and well formed, and its character once all of them are.
struct Utf8Sequence {
  size_t length;
  size_t valid;
  char32_t codePoint;
};
Utf8Sequence readUtf8(std::string_view bytes);

// Host text (UTF-8, as paths are) in code page 437; a character the code
// page lacks, a control character and a byte that is no UTF-8 become '?'.
std::string hostTextToCp437(std::string_view text);

}  // namespace tarvin
