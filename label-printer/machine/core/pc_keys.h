// Keys as the PC keyboard BIOS reports them: (character, scan code) pairs.
#pragma once

#include <cstdint>

#include "devices.h"

namespace tarvin::pckeys {

inline constexpr KeyStroke Up{0, 72};
inline constexpr KeyStroke Down{0, 80};
inline constexpr KeyStroke Left{0, 75};
inline constexpr KeyStroke Right{0, 77};
inline constexpr KeyStroke Home{0, 71};
inline constexpr KeyStroke End{0, 79};
inline constexpr KeyStroke PgUp{0, 73};
inline constexpr KeyStroke PgDn{0, 81};
inline constexpr KeyStroke Ins{0, 82};
inline constexpr KeyStroke Del{0, 83};
inline constexpr KeyStroke CtrlLeft{0, 115};
inline constexpr KeyStroke CtrlRight{0, 116};
inline constexpr KeyStroke CtrlHome{0, 119};
inline constexpr KeyStroke CtrlEnd{0, 117};
inline constexpr KeyStroke Return{13, 0x1C};
inline constexpr KeyStroke Esc{27, 0x01};
inline constexpr KeyStroke Space{32, 0x39};
inline constexpr KeyStroke Backspace{8, 0x0E};
inline constexpr KeyStroke Tab{9, 0x0F};
inline constexpr KeyStroke CtrlC{3, 0x2E};

// Function key F1 to F10 (scan codes 59 to 68).
constexpr KeyStroke function(int n) {
  return KeyStroke{0, static_cast<uint8_t>(58 + n)};
}

// The key that types `character` on a US keyboard: its character with the
// scan code of the key (Ctrl-letters with that letter's code); characters
// above 127, typed with Alt and the keypad, have scan code 0.
KeyStroke forCharacter(uint8_t character);

}  // namespace tarvin::pckeys
