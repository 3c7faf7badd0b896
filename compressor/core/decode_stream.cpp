#include "decode_stream.h"

#include <algorithm>
#include <array>

#include "run_state.h"

namespace kwendar {
namespace {

// Whether the encoder could have sent `code` in the step that made `entry`: the end code,
// a byte code, or an entry made in an earlier step. Before the codes run out the entries
// made are those below `entry`; after that, every one but `entry`.
bool codeIsMade(std::uint16_t code, Allocation allocation) {
  if (code < kFirstEntryCode) return true;
  if (code > kLastCode) return false;
  return allocation.recycled ? code != allocation.code : code < allocation.code;
}

// Length and first byte code of each code's phrase, kept as entries are made, so that a
// phrase can be written from its last byte back to its first straight into place, without
// a stack and without changing the table.
struct PhraseShape {
  std::uint16_t length;
  std::uint16_t first;
};
using PhraseShapes = std::array<PhraseShape, kCodeCount>;

// Writes the bytes `from` to `to` - 1 of the phrase of `code` (of `length` bytes) to `out`,
// from the last back to the first: the phrase's last byte is the suffix of code, the one
// before it the suffix of code's prefix, and so on, up to the first byte, the byte code
// that ends the chain. Each walk takes a fixed number of steps, so it stays inside `out`
// whatever the table holds.
void writePhraseBytes(const PhraseTable& phrases, std::uint16_t code, int length, int from, int to,
                      std::uint8_t* out) {
  std::uint16_t c = code;
  for (int skipped = to; skipped < length; ++skipped)
    c = phrases[c].prefix;
  // Byte i goes to out[i - from]; byte 0 is the byte code that ends the chain.
  const int lowestSuffix = from == 0 ? 1 : from;
  for (int at = to - 1; at >= lowestSuffix; --at) {
    const PhraseRecord record = phrases[c];
    out[at - from] = static_cast<std::uint8_t>(record.suffix - 1);
    c = record.prefix;
  }
  if (from == 0) out[0] = static_cast<std::uint8_t>(c - 1);
}

// A phrase that wraps the ring's end or does not fit its free slots goes in as runs of
// whole slots, each ending at the phrase's end, at the end of the storage, or where the ring
// is full, which is then drained as if the bytes had come one at a time. 0 or a RunStatus.
[[gnu::noinline]] std::int16_t putPhraseInRuns(ByteRingCallback drain, const PhraseTable& phrases,
                                               ByteRing& output, std::uint16_t code, int length) {
  const int slots = output.last + 1;
  for (int done = 0; done < length;) {
    while (ringFull(output)) {
      if (drain(output) != 0) {
        return done == 0 ? StatusFirstByteWriteFailed : StatusByteWriteFailed;
      }
    }
    const int tail = output.tail;
    const int free = output.head > tail ? output.head - tail - 1 : slots - tail + output.head - 1;
    const int run = std::min({length - done, free, slots - tail});
    writePhraseBytes(phrases, code, length, done, done + run, output.storage + tail);
    output.tail = static_cast<std::int16_t>(tail + run == slots ? 0 : tail + run);
    done += run;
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
    // goes in at once, from its last byte back to its first.
    const int length = shape.length;
    const int tail = output.tail;
    const int free = output.head > tail ? output.head - tail - 1 : slots - tail + output.head - 1;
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
      const std::int16_t status = putPhraseInRuns(drain, phrases, output, code, length);
      if (status != 0) return status;
    }

    addDependent(leaves, code);
    addLeaf(leaves, entry);
    phrases[entry].prefix = code;
    shapes[entry] = {static_cast<std::uint16_t>(length + 1), shape.first};
  }
}

}  // namespace kwendar
