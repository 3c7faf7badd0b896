// The national character sets of ESC R: twelve ASCII codes (# $ @ [ \ ] ^ ` { | } ~) print
// as the letters and signs of a country instead.
#pragma once

#include <cstdint>

namespace tarvin::render {

// ESC R n selects set n: 0 USA, 1 France, 2 Germany, 3 UK, 4 Denmark I, 5 Sweden, 6 Italy,
// 7 Spain I, 8 Japan, 9 Norway, 10 Denmark II.
inline constexpr uint8_t kNationalSets = 11;

// The Unicode character `code` prints as in national set `set`; 0 where the set leaves it
// as the code page has it.
char32_t nationalCharacter(uint8_t set, uint8_t code);

}  // namespace tarvin::render
