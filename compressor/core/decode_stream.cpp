#include "decode_stream.h"

#include <algorithm>
#include <cstring>

#include "run_state.h"

namespace kwendar {
namespace {

// Whether the encoder could have sent `code` in the step that made `entry`: the end code,
// a byte code, or an entry made in an earlier step. Before the codes run out the entries
// made are those below `entry`, which is above every byte code; after that, every one but
// `entry`. Worked out without branches: whether a code is a byte code follows no pattern.
bool codeIsMade(std::uint16_t code, Allocation allocation) {
  return allocation.recycled ? (code <= kLastCode) & (code != allocation.code)
                             : code < allocation.code;
}

// Writes the phrase of `code` (of `length` bytes) to `to`, from the last byte back to the
// first: the phrase's last byte is the suffix of code, the one before it the suffix of
// code's prefix, and so on, up to the first byte, the byte code that ends the chain. The
// walk takes a fixed number of steps, so it stays inside `to` whatever the table holds.
void writeFromChain(const WindowedPhrases& phrases, std::uint32_t code, std::uint32_t length,
                    std::uint8_t* to) {
  std::uint8_t* at = to + length - 1;
  std::uint32_t c = code;
  while (at != to) {
    const WindowedPhrase& record = phrases[c];
    *at-- = static_cast<std::uint8_t>(record.suffix - 1);
    c = record.prefix;
  }
  *to = static_cast<std::uint8_t>(c - 1);
}

// The decoded bytes in the window that are not in the output ring yet. They go in as a run
// when a phrase would not fit the ring's free slots, and before the core returns; until
// then `room` is what the ring can take besides them.
struct PendingOutput {
  ByteRing& ring;
  const std::uint8_t* window;
  std::uint32_t from;  // window position of the first byte not in the ring
  std::uint32_t room;

  // Puts `count` pending bytes into the ring, which has room for them.
  void put(std::uint32_t count) {
    const auto slots = static_cast<std::uint32_t>(ring.last + 1);
    const auto tail = static_cast<std::uint32_t>(ring.tail);
    const std::uint32_t first = std::min(count, slots - tail);
    std::memcpy(ring.storage + tail, window + from, first);
    std::memcpy(ring.storage, window + from + first, count - first);
    ring.tail = static_cast<std::int16_t>((tail + count) % slots);
    from += count;
  }

  // Puts the bytes up to window position `to` into the ring; they fit.
  void putAll(std::uint32_t to) { put(to - from); }

  // Puts the bytes up to `to` into the ring, draining it whenever it is full, as if they
  // came one at a time; the phrase being written starts at `phrase`. 0 or a RunStatus.
  std::int16_t putDraining(ByteRingDrainer& sink, std::uint32_t to, std::uint32_t phrase) {
    while (from != to) {
      const auto free = static_cast<std::uint32_t>(freeSlots(ring));
      if (free == 0) {
        if (sink.drain(ring) != 0)
          return from == phrase ? StatusFirstByteWriteFailed : StatusByteWriteFailed;
        continue;
      }
      put(std::min(free, to - from));
    }
    room = static_cast<std::uint32_t>(freeSlots(ring));
    return 0;
  }
};

// The code ring's head after the codes taken up to `next`.
void storeHead(CodeRing& codes, const std::uint16_t* next) {
  codes.head = slotAt(codes, next);
}

// The newest history a slide keeps: more than the longest phrase, so the entry made one
// step earlier is always still there.
inline constexpr std::uint32_t kWindowKeptBytes = kWindowHistoryBytes / 2;
static_assert(kWindowKeptBytes > kMaxPhraseBytes);

}  // namespace

std::int16_t decodeStream(CodeRingFiller& source, ByteRingDrainer& sink, LeafList& leaves,
                          PhraseWindow& window, ByteRing& output, CodeRing& codes) {
  WindowedPhrases& phrases = window.phrases;
  resetDictionary(leaves);
  resetWindow(window);
  std::int16_t nextFree = kFirstEntryCode;
  // The entry made one step earlier, still without its suffix; before the first step record
  // 0, which belongs to no entry and takes the suffix instead.
  std::uint32_t previous = 0;
  std::uint8_t* const bytes = window.bytes.data();
  std::uint32_t out = kWindowHistoryStart;  // where the next phrase goes in the window
  PendingOutput pending{output, bytes, out, static_cast<std::uint32_t>(freeSlots(output))};
  // Codes are taken through a pointer up to the end of the run of queued codes that lies
  // before the ring's end or its tail; the ring's head is stored back when the run is used up.
  const std::uint16_t* nextCode = codes.storage + codes.head;
  const std::uint16_t* codeStop = nextCode;
  for (;;) {
    if (nextCode == codeStop) {
      storeHead(codes, nextCode);
      while (ringEmpty(codes)) {
        if (source.fill(codes) != 0) {
          pending.putAll(out);
          return StatusCodeReadFailed;
        }
      }
      nextCode = codes.storage + codes.head;
      codeStop = codes.storage + (codes.tail > codes.head ? codes.tail : codes.last + 1);
    }
    const std::uint16_t code = *nextCode++;

    const Allocation allocation = allocateCode(leaves, phrases, nextFree);
    if (!codeIsMade(code, allocation)) [[unlikely]] {
      storeHead(codes, nextCode);
      pending.putAll(out);
      return StatusInvalidData;
    }
    const std::uint32_t entry = allocation.code;
    if (code == kEndCode) [[unlikely]] {
      storeHead(codes, nextCode);
      phrases[previous].suffix = kEndCode;
      pending.putAll(out);
      output.ended = 1;
      return 0;
    }

    std::uint32_t span = phrases[code].span;
    const std::uint32_t length = spanLength(span);
    if (out + length > kWindowEnd) [[unlikely]] {
      pending.putAll(out);
      out = slideWindow(window, out - kWindowKeptBytes, out);
      pending.from = out;
      span = phrases[code].span;
    }
    // The entry made one step earlier ends with the first byte of this phrase. When code is
    // that entry, its phrase runs one byte into this one, so that byte goes in first.
    std::uint8_t* const to = bytes + out;
    const std::uint32_t start = spanStart(span);
    std::uint8_t first;
    if (start != 0) [[likely]] {
      first = bytes[start];
      to[0] = first;
      copyPhrase(to, bytes + start, length);
    } else {
      writeFromChain(phrases, code, length, to);
      first = to[0];
    }
    phrases[previous].suffix = static_cast<std::uint16_t>(first + 1);
    phrases[code].span = makeSpan(out, length);
    phrases[entry].span = makeSpan(out, length + 1);

    const std::uint32_t phrase = out;
    out += length;
    if (length <= pending.room) [[likely]] {
      pending.room -= length;
    } else {
      const std::int16_t status = pending.putDraining(sink, out, phrase);
      if (status != 0) {
        storeHead(codes, nextCode);
        return status;
      }
    }

    addDependent(leaves, code);
    addLeaf(leaves, static_cast<std::uint16_t>(entry));
    phrases[entry].prefix = code;
    previous = entry;
  }
}

}  // namespace kwendar
