// Runs the coder cores over in-memory byte and code sequences, with rings of a chosen size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hash_index.h"
#include "phrase_dictionary.h"

namespace kwendar::testing {

struct CoderTables {
  std::unique_ptr<PhraseTable> phrases = std::make_unique<PhraseTable>();
  std::unique_ptr<LeafList> leaves = std::make_unique<LeafList>();
  std::unique_ptr<HashIndex> index = std::make_unique<HashIndex>();
};

struct EncodeResult {
  std::int16_t status = 0;
  std::vector<std::uint16_t> codes;
};

struct DecodeResult {
  std::int16_t status = 0;
  std::vector<std::uint8_t> bytes;
  bool ended = false;  // the output ring's end of data was set
};

// `ringLast` is the highest slot of both rings; the fill step hands over at most
// `chunk` bytes or codes per call (a short fill of the input ends it, as the block layer
// does).
EncodeResult encodeBytes(const std::vector<std::uint8_t>& input, CoderTables& tables,
                         std::int16_t ringLast = 2048);
EncodeResult encodeBytes(const std::vector<std::uint8_t>& input, std::int16_t ringLast = 2048);

DecodeResult decodeCodes(const std::vector<std::uint16_t>& codes, CoderTables& tables,
                         std::int16_t ringLast = 2047);
DecodeResult decodeCodes(const std::vector<std::uint16_t>& codes, std::int16_t ringLast = 2047);

std::vector<std::uint8_t> bytesOf(const char* text);

}  // namespace kwendar::testing
