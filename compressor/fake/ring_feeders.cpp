#include "ring_feeders.h"

#include <algorithm>
#include <cstring>

#include "decode_stream.h"
#include "encode_stream.h"
#include "rings.h"

namespace kwendar::testing {
namespace {

// A byte ring and a code ring of the given sizes, empty, each over the storage before it.
struct Rings {
  explicit Rings(RingSizes sizes)
      : byteSlots(static_cast<std::size_t>(sizes.byteLast) + 1),
        codeSlots(static_cast<std::size_t>(sizes.codeLast) + 1),
        bytes{byteSlots.data(), sizes.byteLast, 0, 0, 0},
        codes{codeSlots.data(), sizes.codeLast, 0, 0} {}

  std::vector<std::uint8_t> byteSlots;
  std::vector<std::uint16_t> codeSlots;
  ByteRing bytes;
  CodeRing codes;
};

struct ByteSource {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

// Fills the free slots from the tail on, without wrapping past the head; a fill that
// cannot hand over all it was offered room for ends the input.
std::int16_t fillFromBytes(void* context, ByteRing& ring) {
  auto& source = *static_cast<ByteSource*>(context);
  const int slots = ring.last + 1;
  const int room = std::min(freeSlots(ring), slots - ring.tail);
  const std::size_t left = source.bytes.size() - source.position;
  const int given = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(room)));
  if (given != 0) {
    std::memcpy(ring.storage + ring.tail, source.bytes.data() + source.position,
                static_cast<std::size_t>(given));
  }
  source.position += static_cast<std::size_t>(given);
  ring.tail = static_cast<std::int16_t>((ring.tail + given) % slots);
  if (given < room || source.position == source.bytes.size()) ring.ended = 1;
  return 0;
}

std::int16_t collectCodes(void* context, CodeRing& ring) {
  auto& sink = *static_cast<std::vector<std::uint16_t>*>(context);
  for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
    sink.push_back(ring.storage[ring.head]);
  }
  return 0;
}

struct CodeSource {
  std::span<const std::uint16_t> codes;
  std::size_t position = 0;
};

std::int16_t fillFromCodes(void* context, CodeRing& ring) {
  auto& source = *static_cast<CodeSource*>(context);
  while (!ringFull(ring)) {
    const std::uint16_t code =
        source.position < source.codes.size() ? source.codes[source.position++] : 0;
    ring.storage[ring.tail] = code;
    ring.tail = nextSlot(ring, ring.tail);
    if (code == 0) break;
  }
  return 0;
}

std::int16_t collectBytes(void* context, ByteRing& ring) {
  auto& result = *static_cast<DecodeResult*>(context);
  for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
    result.bytes.push_back(ring.storage[ring.head]);
    ++result.length;
  }
  return 0;
}

std::int16_t countBytes(void* context, ByteRing& ring) {
  auto& result = *static_cast<DecodeResult*>(context);
  const int slots = ring.last + 1;
  result.length += static_cast<std::size_t>((ring.tail - ring.head + slots) % slots);
  ring.head = ring.tail;
  return 0;
}

}  // namespace

EncodeResult encodeBytes(std::span<const std::uint8_t> input, CoderTables& tables,
                         RingSizes rings) {
  Rings queues(rings);
  ByteSource source{input};
  EncodeResult result;
  result.codes.reserve(input.size());  // every code stands for one byte or more
  result.status =
      encodeStream({fillFromBytes, &source}, {collectCodes, &result.codes}, *tables.phrases,
                   *tables.leaves, *tables.index, queues.bytes, queues.codes);
  collectCodes(&result.codes, queues.codes);
  return result;
}

EncodeResult encodeBytes(std::span<const std::uint8_t> input, RingSizes rings) {
  CoderTables tables;
  return encodeBytes(input, tables, rings);
}

DecodeResult decodeCodes(std::span<const std::uint16_t> codes, CoderTables& tables, RingSizes rings,
                         DecodedBytes kept) {
  Rings queues(rings);
  CodeSource source{codes};
  DecodeResult result;
  const ByteRingCallback drain{kept == DecodedBytes::Keep ? collectBytes : countBytes, &result};
  result.status = decodeStream({fillFromCodes, &source}, drain, *tables.phrases, *tables.leaves,
                               *tables.window, queues.bytes, queues.codes);
  drain(queues.bytes);
  result.ended = queues.bytes.ended != 0;
  return result;
}

DecodeResult decodeCodes(std::span<const std::uint16_t> codes, RingSizes rings) {
  CoderTables tables;
  return decodeCodes(codes, tables, rings);
}

}  // namespace kwendar::testing
