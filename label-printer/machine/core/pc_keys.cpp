#include "pc_keys.h"

#include <string_view>

namespace tarvin::pckeys {
namespace {

// Characters of each scan code from 2 upward, unshifted and shifted; a blank
// marks a code without a printable character here.
constexpr std::string_view kUnshifted = "1234567890-=  qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
constexpr std::string_view kShifted = "!@#$%^&*()_+  QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";

uint8_t scanOf(char c) {
  for (std::string_view row : {kUnshifted, kShifted}) {
    const size_t at = row.find(c);
    if (c != ' ' && at != std::string_view::npos) return static_cast<uint8_t>(2 + at);
  }
  return 0;
}

}  // namespace

KeyStroke forCharacter(uint8_t character) {
  switch (character) {
    case 8:
      return Backspace;
    case 9:
      return Tab;
    case 13:
      return Return;
    case 27:
      return Esc;
    case ' ':
      return Space;
    default:
      break;
  }
  if (character >= 1 && character <= 26) {
    return KeyStroke{character, scanOf(static_cast<char>('a' + character - 1))};
  }
  if (character >= 128) return KeyStroke{character, 0};
  return KeyStroke{character, scanOf(static_cast<char>(character))};
}

}  // namespace tarvin::pckeys
