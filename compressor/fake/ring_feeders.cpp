/*
 * Runs the encoder and decoder cores over memory buffers. Each entry point builds a pair of empty
 * rings, a filler over the input and a collector that writes into the result, then hands them to
 * the core together with the tables. After the core returns, the collector drains once more,
 * whatever the status, so a failed run can still carry output. Equal head and tail mean an empty
 * ring throughout.
 */
#include "ring_feeders.h"

#include <algorithm>
#include <cstring>

#include "decode_stream.h"
#include "encode_stream.h"
#include "rings.h"

namespace kwendar {
namespace {

// A byte ring and a code ring of the given sizes, empty, each over the storage before it.
struct Rings {
  explicit Rings(RingSizes sizes)
      : byteSlots(static_cast<std::size_t>(sizes.byteLast) + 1),
        codeSlots(static_cast<std::size_t>(sizes.codeLast) + 1),
        bytes{byteSlots.data(), sizes.byteLast, 0, 0, 0},
        codes{codeSlots.data(), sizes.codeLast, 0, 0} {}

  // The rings keep raw pointers into these vectors, so the vectors must be declared first and
  // never resized; a copied Rings would still point into the original's storage.
  std::vector<std::uint8_t> byteSlots;
  std::vector<std::uint16_t> codeSlots;
  ByteRing bytes;
  CodeRing codes;
};

// Fills the free slots from the tail on, without wrapping past the head; a fill that
// cannot hand over all it was offered room for ends the input.
class BytesFiller final : public ByteRingFiller {
 public:
  explicit BytesFiller(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int16_t fill(ByteRing& ring) override {
    const int slots = ring.last + 1;
    // Stopping at the last slot lets one memcpy do. With 8 slots, tail 6 and 4 free, room is 2 and
    // the tail wraps to 0; a later call fills the rest.
    const int room = std::min(freeSlots(ring), slots - ring.tail);
    const std::size_t left = bytes_.size() - position_;
    const int given = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(room)));
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (given != 0) {
      std::memcpy(ring.storage + ring.tail, bytes_.data() + position_,
                  static_cast<std::size_t>(given));
    }
    position_ += static_cast<std::size_t>(given);
    ring.tail = static_cast<std::int16_t>((ring.tail + given) % slots);
    // The second test ends the input along with its last byte; an empty input ends on the first
    // call.
    if (given < room || position_ == bytes_.size()) ring.ended = 1;
    return 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class CodesCollector final : public CodeRingDrainer {
 public:
  explicit CodesCollector(std::vector<std::uint16_t>& codes) : codes_(codes) {}

  std::int16_t drain(CodeRing& ring) override {
    for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
      codes_.push_back(ring.storage[ring.head]);
    }
    return 0;
  }

 private:
  std::vector<std::uint16_t>& codes_;
};

class CodesFiller final : public CodeRingFiller {
 public:
  explicit CodesFiller(std::span<const std::uint16_t> codes) : codes_(codes) {}

  std::int16_t fill(CodeRing& ring) override {
    while (!ringFull(ring)) {
      // Code 0 is the end code. One inside codes_ also stops this fill, and the next call goes on
      // after it.
      const std::uint16_t code = position_ < codes_.size() ? codes_[position_++] : 0;
      ring.storage[ring.tail] = code;
      ring.tail = nextSlot(ring, ring.tail);
      if (code == 0) break;
    }
    return 0;
  }

 private:
  std::span<const std::uint16_t> codes_;
  std::size_t position_ = 0;
};

// Takes the bytes out of the ring, keeping them or only counting them.
class BytesCollector final : public ByteRingDrainer {
 public:
  BytesCollector(DecodeResult& result, DecodedBytes kept) : result_(result), kept_(kept) {}

  std::int16_t drain(ByteRing& ring) override {
    const int slots = ring.last + 1;
    // Counted before the loop moves the head. With 8 slots, head 6 and tail 2 give (2 - 6 + 8) % 8
    // = 4 bytes.
    result_.length += static_cast<std::size_t>((ring.tail - ring.head + slots) % slots);
    if (kept_ == DecodedBytes::Keep) {
      for (; ring.head != ring.tail; ring.head = nextSlot(ring, ring.head)) {
        result_.bytes.push_back(ring.storage[ring.head]);
      }
    }
    // Empties the ring when only counting; after the copying loop it changes nothing.
    ring.head = ring.tail;
    return 0;
  }

 private:
  DecodeResult& result_;
  DecodedBytes kept_;
};

}  // namespace

EncodeResult encodeBytes(std::span<const std::uint8_t> input, CoderTables& tables,
                         RingSizes rings) {
  Rings queues(rings);
  BytesFiller source(input);
  EncodeResult result;
  result.codes.reserve(input.size());  // every code stands for one byte or more
  CodesCollector sink(result.codes);
  result.status = encodeStream(source, sink, *tables.phrases, *tables.leaves, *tables.index,
                               queues.bytes, queues.codes);
  sink.drain(queues.codes);
  return result;
}

EncodeResult encodeBytes(std::span<const std::uint8_t> input, RingSizes rings) {
  CoderTables tables;
  return encodeBytes(input, tables, rings);
}

DecodeResult decodeCodes(std::span<const std::uint16_t> codes, CoderTables& tables, RingSizes rings,
                         DecodedBytes kept) {
  Rings queues(rings);
  CodesFiller source(codes);
  DecodeResult result;
  BytesCollector sink(result, kept);
  result.status =
      decodeStream(source, sink, *tables.leaves, *tables.window, queues.bytes, queues.codes);
  sink.drain(queues.bytes);
  result.ended = queues.bytes.ended != 0;
  return result;
}

// Fresh tables keep earlier calls from influencing the result, and the bytes are kept by default.
DecodeResult decodeCodes(std::span<const std::uint16_t> codes, RingSizes rings) {
  CoderTables tables;
  return decodeCodes(codes, tables, rings);
}

}  // namespace kwendar
