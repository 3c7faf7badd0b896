// The coder cores run from memory to memory: the fill steps hand over bytes or codes from a
// buffer, the drain steps collect (or only count) what comes out, over rings of chosen sizes.
// The one set of ring feeders of the core tests, the fuzz targets and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "hash_index.h"
#include "phrase_dictionary.h"
#include "phrase_window.h"
#include "rings.h"
#include "run_memory.h"

namespace kwendar {

// The tables of a run, cleared once when made.
struct CoderTables {
  std::unique_ptr<PhraseTable> phrases = std::make_unique<PhraseTable>();
  std::unique_ptr<LeafList> leaves = std::make_unique<LeafList>();
  std::unique_ptr<HashIndex> index = std::make_unique<HashIndex>();
  std::unique_ptr<PhraseWindow> window = std::make_unique<PhraseWindow>();
};

// The highest slot index of the byte ring and of the code ring.
struct RingSizes {
  std::int16_t byteLast;
  std::int16_t codeLast;
};
inline constexpr RingSizes kEncoderRings{kEncoderInputLast, kEncoderCodeLast};
inline constexpr RingSizes kDecoderRings{kDecoderOutputLast, kDecoderCodeLast};
// Both rings of one size: small ones make the cores wrap and call back often.
constexpr RingSizes bothRings(std::int16_t last) {
  return {last, last};
}

struct EncodeResult {
  std::int16_t status = 0;
  std::vector<std::uint16_t> codes;
};

struct DecodeResult {
  std::int16_t status = 0;
  std::vector<std::uint8_t> bytes;  // empty when only counted
  std::size_t length = 0;           // bytes that came out of the output ring
  bool ended = false;               // the output ring's end of data was set
};

enum class DecodedBytes { Keep, Count };

// Each fill hands over what fits up to the ring's end; handing over the last byte of `input`
// ends the input, as a short read does in the block layer. The codes still queued when the
// core returns are collected too.
EncodeResult encodeBytes(std::span<const std::uint8_t> input, CoderTables& tables,
                         RingSizes rings = kEncoderRings);
EncodeResult encodeBytes(std::span<const std::uint8_t> input, RingSizes rings = kEncoderRings);

// Each fill queues codes until the ring is full or an end code is queued; past the last of
// `codes` it queues the end code.
DecodeResult decodeCodes(std::span<const std::uint16_t> codes, CoderTables& tables,
                         RingSizes rings = kDecoderRings, DecodedBytes kept = DecodedBytes::Keep);
DecodeResult decodeCodes(std::span<const std::uint16_t> codes, RingSizes rings = kDecoderRings);

}  // namespace kwendar
