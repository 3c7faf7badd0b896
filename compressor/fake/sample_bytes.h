// Inputs for the coders, the same on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kwendar {

// The characters of `text`, without its terminating zero.
std::vector<std::uint8_t> bytesOf(const char* text);

// `length` bytes of a fixed pseudo-random sequence chosen by `seed`: they hardly compress.
std::vector<std::uint8_t> randomBytes(std::size_t length, unsigned seed);

// `length` bytes 00 FF 00 FF ...: each phrase but the first few extends one made before.
std::vector<std::uint8_t> alternatingBytes(std::size_t length);

}  // namespace kwendar
