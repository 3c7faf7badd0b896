// Inputs for the coders, the same on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kwendar::testing {

// The characters of `text`, without its terminating zero.
std::vector<std::uint8_t> bytesOf(const char* text);

// `length` bytes of a fixed pseudo-random sequence chosen by `seed`: they hardly compress.
std::vector<std::uint8_t> randomBytes(std::size_t length, unsigned seed);

}  // namespace kwendar::testing
