// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>

namespace tarvin {

// The glyph the PC shows for `character`, control codes included (1 is a
// smiling face, 24 an up arrow, 205 a double line); 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t character);

// The code page 437 character for `codePoint`, or -1 when it has none.
int unicodeToCp437(char32_t codePoint);

}  // namespace tarvin
