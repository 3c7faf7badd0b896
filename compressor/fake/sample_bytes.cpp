/*
 * Makes repeatable byte sequences from a text, a seed or just a length.
 */
#include "sample_bytes.h"

#include <cstring>
#include <random>

namespace kwendar {

std::vector<std::uint8_t> bytesOf(const char* text) {
  return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

std::vector<std::uint8_t> randomBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(length);
  for (auto& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

std::vector<std::uint8_t> alternatingBytes(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = i % 2 ? 0xFF : 0x00;
  return bytes;
}

}  // namespace kwendar
