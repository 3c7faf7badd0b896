#include "decode_stream.h"

#include <array>

#include "run_state.h"

namespace kwendar {
namespace {

// The longest phrase: one byte code and every entry code.
constexpr int kLongestPhrase = 1 + kLastCode - kFirstEntryCode + 1;

// Whether the encoder could have sent `code` in the step that made `entry`: the end code,
// a byte code, or an entry made in an earlier step. Before the codes run out the entries
// made are those below `entry`; after that, every one but `entry`.
bool codeIsMade(std::uint16_t code, Allocation allocation) {
  if (code < kFirstEntryCode) return true;
  if (code > kLastCode) return false;
  return allocation.recycled ? code != allocation.code : code < allocation.code;
}

// Length and first byte code of each code's phrase, kept as entries are made, so that a
// phrase can be written from its last byte back to its first straight into place.
struct PhraseShape {
  std::uint16_t length;
  std::uint16_t first;
};
using PhraseShapes = std::array<PhraseShape, kCodeCount>;

// Output ring writes one byte at a time, draining while the ring is full.
class SlowOutput {
 public:
  SlowOutput(ByteRingCallback drain, ByteRing& ring) : drain_(drain), ring_(ring) {}
  bool put(std::uint8_t byte) {
    while (ringFull(ring_)) {
      if (drain_(ring_) != 0) return false;
    }
    ring_.storage[ring_.tail] = byte;
    ring_.tail = nextSlot(ring_, ring_.tail);
    return true;
  }

 private:
  ByteRingCallback drain_;
  ByteRing& ring_;
};

// A phrase that wraps the ring's end or does not fit its free slots goes in a byte at a
// time, draining whenever the ring is full. The bytes come in order without a stack: the
// chain of prefix links is reversed, walked, and restored on the way. 0 or a RunStatus.
std::int16_t putPhraseSlowly(ByteRingCallback drain, PhraseTable& phrases, ByteRing& output,
                             std::uint16_t code) {
  std::uint16_t reversed = 0;
  std::uint16_t c = code;
  int length = 1;
  while (c >= kFirstEntryCode) {
    const std::uint16_t up = phrases[c].prefix;
    phrases[c].prefix = reversed;
    reversed = c;
    c = up;
    if (++length > kLongestPhrase) return StatusInvalidData;
  }
  SlowOutput slow(drain, output);
  if (!slow.put(static_cast<std::uint8_t>(c - 1))) return StatusFirstByteWriteFailed;
  while (reversed != 0) {
    if (!slow.put(static_cast<std::uint8_t>(phrases[reversed].suffix - 1))) {
      return StatusByteWriteFailed;
    }
    const std::uint16_t down = phrases[reversed].prefix;
    phrases[reversed].prefix = c;
    c = reversed;
    reversed = down;
  }
  return 0;
}

}  // namespace

std::int16_t decodeStream(CodeRingCallback fill, ByteRingCallback drain, PhraseTable& phrases,
                          LeafList& leaves, ByteRing& output, CodeRing& codes) {
  resetDictionary(leaves);
  PhraseShapes shapes;
  for (std::uint16_t code = 1; code < kFirstEntryCode; ++code)
    shapes[code] = {1, code};
  std::int16_t nextFree = kFirstEntryCode;
  std::uint16_t previous = 0;  // the entry made one step earlier, still without its suffix
  const int slots = output.last + 1;
  for (;;) {
    while (ringEmpty(codes)) {
      if (fill(codes) != 0) return StatusCodeReadFailed;
    }
    const std::uint16_t code = codes.storage[codes.head];
    codes.head = nextSlot(codes, codes.head);

    const Allocation allocation = allocateCode(leaves, phrases, nextFree);
    if (!codeIsMade(code, allocation)) return StatusInvalidData;
    const std::uint16_t entry = allocation.code;
    if (code == kEndCode) {
      if (previous != 0) phrases[previous].suffix = kEndCode;
      output.ended = 1;
      return 0;
    }

    // The entry made one step earlier ends with the first byte of this phrase, which the
    // walk below may already need when code is that entry.
    const PhraseShape shape = shapes[code];
    if (previous != 0) phrases[previous].suffix = shape.first;
    previous = entry;

    // A phrase that fits between tail and the end of the storage without filling the ring
    // is written from its last byte back to its first; the walk takes exactly `length`
    // steps, so it stays inside those slots whatever the table holds.
    const int tail = output.tail;
    const int free = output.head > tail ? output.head - tail - 1 : slots - tail + output.head - 1;
    const int length = shape.length;
    if (length <= free && length <= slots - tail) {
      std::uint8_t* const first = output.storage + tail;
      std::uint8_t* out = first + length - 1;
      std::uint16_t c = code;
      while (out != first) {
        const PhraseRecord record = phrases[c];
        *out-- = static_cast<std::uint8_t>(record.suffix - 1);
        c = record.prefix;
      }
      *first = static_cast<std::uint8_t>(c - 1);
      output.tail = static_cast<std::int16_t>(tail + length == slots ? 0 : tail + length);
    } else {
      const std::int16_t status = putPhraseSlowly(drain, phrases, output, code);
      if (status != 0) return status;
    }

    addDependent(leaves, code);
    addLeaf(leaves, entry);
    phrases[entry].prefix = code;
    shapes[entry] = {static_cast<std::uint16_t>(length + 1), shape.first};
  }
}

}  // namespace kwendar
