#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "template_language.h"

namespace tovrik {

// Only the first 255 bytes of the environment block are searched.
inline constexpr std::size_t kEnvironmentWindow = 255;

// The value of `name` in `block`: the text after the first occurrence of "name=" that lies wholly
// in the window (wherever it stands, also inside another entry) up to the next NUL byte or the
// end of the window, cut to 80 characters. Empty when there is no such occurrence.
void LookUpEnvironment(std::span<const std::uint8_t> block, std::string_view name, Text80& value);

}  // namespace tovrik
