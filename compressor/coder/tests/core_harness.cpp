/*
 * Drives the encoder and decoder cores from plain vectors. Each run allocates storage for a byte
 * ring and a code ring, both starting empty, and hands the core a fill and a drain callback, each
 * paired with a context pointer. The fill side copies from a source that remembers its position,
 * and the drain side appends to the result. Whatever is still queued when the core returns is
 * drained once more, whatever the status.
 */
#include "core_harness.h"

#include <algorithm>
#include <cstring>

#include "decode_stream.h"
#include "encode_stream.h"

namespace kwendar::testing {
namespace {

struct ByteSource {
  const std::vector<std::uint8_t>& bytes;
  std::size_t position = 0;
};

// Fills the free slots from the tail on, without wrapping past the head; a fill that
// cannot hand over all it was offered room for ends the input.
std::int16_t fillFromSource(void* context, ByteRing& ring) {
  auto& source = *static_cast<ByteSource*>(context);
  const int slots = ring.last + 1;
  // One slot stays unused so that a full ring differs from an empty one. With 2049 slots and head
  // and tail both 0, free and room are 2048; with both at 2048, free is still 2048 but room is 1.
  const int free = (ring.head - ring.tail - 1 + slots) % slots;
  const int room = std::min(free, slots - ring.tail);
  const std::size_t left = source.bytes.size() - source.position;
  const int given = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(room)));
  // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
  if (given != 0) {
    std::memcpy(ring.storage + ring.tail, source.bytes.data() + source.position,
                static_cast<std::size_t>(given));
  }
  source.position += static_cast<std::size_t>(given);
  ring.tail = static_cast<std::int16_t>((ring.tail + given) % slots);
  // The end is marked along with the last byte, even when the input fills the room exactly, so no
  // extra empty fill is needed.
  if (given < room || source.position == source.bytes.size()) ring.ended = 1;
  return 0;
}

std::int16_t drainCodes(void* context, CodeRing& ring) {
  auto& sink = *static_cast<std::vector<std::uint16_t>*>(context);
  for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
    sink.push_back(ring.storage[ring.head]);
  }
  return 0;
}

struct CodeSource {
  const std::vector<std::uint16_t>& codes;
  std::size_t position = 0;
};

// Queues codes until the ring is full; past the end it queues the end code.
std::int16_t fillFromCodes(void* context, CodeRing& ring) {
  auto& source = *static_cast<CodeSource*>(context);
  while (!ringFull(ring)) {
    const std::uint16_t code =
        source.position < source.codes.size() ? source.codes[source.position++] : 0;
    ring.storage[ring.tail] = code;
    ring.tail = nextSlot(ring, ring.tail);
    // Nothing is queued behind a 0 in this call, and a 0 inside the sequence stops it just the
    // same.
    if (code == 0) break;
  }
  return 0;
}

std::int16_t drainBytes(void* context, ByteRing& ring) {
  auto& sink = *static_cast<std::vector<std::uint8_t>*>(context);
  for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
    sink.push_back(ring.storage[ring.head]);
  }
  return 0;
}

}  // namespace

EncodeResult encodeBytes(const std::vector<std::uint8_t>& input, CoderTables& tables,
                         std::int16_t ringLast) {
  std::vector<std::uint8_t> byteStorage(static_cast<std::size_t>(ringLast) + 1);
  std::vector<std::uint16_t> codeStorage(static_cast<std::size_t>(ringLast) + 1);
  ByteRing in{byteStorage.data(), ringLast, 0, 0, 0};
  CodeRing out{codeStorage.data(), ringLast, 0, 0};
  ByteSource source{input};
  EncodeResult result;
  result.status = encodeStream({fillFromSource, &source}, {drainCodes, &result.codes},
                               *tables.phrases, *tables.leaves, *tables.index, in, out);
  drainCodes(&result.codes, out);
  return result;
}

EncodeResult encodeBytes(const std::vector<std::uint8_t>& input, std::int16_t ringLast) {
  CoderTables tables;
  return encodeBytes(input, tables, ringLast);
}

DecodeResult decodeCodes(const std::vector<std::uint16_t>& codes, CoderTables& tables,
                         std::int16_t ringLast) {
  std::vector<std::uint8_t> byteStorage(static_cast<std::size_t>(ringLast) + 1);
  std::vector<std::uint16_t> codeStorage(static_cast<std::size_t>(ringLast) + 1);
  ByteRing out{byteStorage.data(), ringLast, 0, 0, 0};
  CodeRing in{codeStorage.data(), ringLast, 0, 0};
  CodeSource source{codes};
  DecodeResult result;
  result.status = decodeStream({fillFromCodes, &source}, {drainBytes, &result.bytes},
                               *tables.phrases, *tables.leaves, out, in);
  drainBytes(&result.bytes, out);
  // True only if the decoder reached the end code; after a failure the bytes decoded so far are
  // still returned.
  result.ended = out.ended != 0;
  return result;
}

DecodeResult decodeCodes(const std::vector<std::uint16_t>& codes, std::int16_t ringLast) {
  CoderTables tables;
  return decodeCodes(codes, tables, ringLast);
}

// Stops at the first zero byte, which is not included.
std::vector<std::uint8_t> bytesOf(const char* text) {
  return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

}  // namespace kwendar::testing
