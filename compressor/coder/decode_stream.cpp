#include "decode_stream.h"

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

}  // namespace

std::int16_t decodeStream(CodeRingCallback fill, ByteRingCallback drain, PhraseTable& phrases,
                          LeafList& leaves, ByteRing& output, CodeRing& codes) {
  resetDictionary(leaves);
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

    // Reverse the chain: afterwards c is the phrase's first byte code and following prefix
    // from r leads up to code, whose prefix is now 0.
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

    // The entry made one step earlier ends with the first byte of this phrase, which the
    // walk below may already need when code is that entry.
    if (previous != 0) phrases[previous].suffix = c;
    previous = entry;
    if (code == kEndCode) {
      output.ended = 1;
      return 0;
    }

    // Walk the reversed chain, writing the bytes and restoring each link. When the phrase
    // fits between tail and the end of the storage without filling the ring, the bytes go
    // straight in; otherwise one by one, draining whenever the ring is full.
    const int tail = output.tail;
    const int free = output.head > tail ? output.head - tail - 1 : slots - tail + output.head - 1;
    if (length <= free && length <= slots - tail) {
      std::uint8_t* out = output.storage + tail;
      *out++ = static_cast<std::uint8_t>(c - 1);
      while (reversed != 0) {
        const PhraseRecord record = phrases[reversed];
        *out++ = static_cast<std::uint8_t>(record.suffix - 1);
        phrases[reversed].prefix = c;
        c = reversed;
        reversed = record.prefix;
      }
      output.tail = static_cast<std::int16_t>(tail + length == slots ? 0 : tail + length);
    } else {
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
    }

    addDependent(leaves, code);
    addLeaf(leaves, entry);
    phrases[entry].prefix = code;
  }
}

}  // namespace kwendar
