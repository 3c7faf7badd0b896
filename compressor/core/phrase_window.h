// The decoder's recent output, and its dictionary records with where in that output each
// code's phrase last appeared. A phrase that is still in the window is copied from there in
// a few wide moves instead of being rebuilt byte by byte from its chain of prefixes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "phrase_dictionary.h"

namespace kwendar {

inline constexpr std::uint32_t kWindowHistoryBytes = 256 * 1024;
// Byte code c has its phrase, the byte c - 1, at position c for good. Position 0 is not used.
inline constexpr std::uint32_t kWindowHistoryStart = kFirstEntryCode;
inline constexpr std::uint32_t kWindowEnd = kWindowHistoryStart + kWindowHistoryBytes;
// Copies move whole blocks and may write this far past a phrase's end, and read as far past
// its start.
inline constexpr std::uint32_t kCopyBlockBytes = 16;
inline constexpr std::uint32_t kMaxPhraseBytes = 3840;

// A code's span: where its phrase starts in the window (0: not in the window) and its length.
inline constexpr int kSpanLengthBits = 12;
inline constexpr std::uint32_t kSpanLengthMask = (1U << kSpanLengthBits) - 1;

// A code's dictionary record and its span side by side: the decoder reads and writes both
// for the same codes, and one cache line then serves both.
struct WindowedPhrase {
  std::uint16_t prefix;
  std::uint16_t suffix;
  std::uint32_t span;  // start << 12 | (length - 1)
};

using WindowedPhrases = std::array<WindowedPhrase, kCodeCount>;  // indexed by code

struct PhraseWindow {
  WindowedPhrases phrases;
  std::array<std::uint8_t, kWindowEnd + kCopyBlockBytes> bytes;
};

inline std::uint32_t makeSpan(std::uint32_t start, std::uint32_t length) {
  return start << kSpanLengthBits | (length - 1);
}
inline std::uint32_t spanStart(std::uint32_t span) {
  return span >> kSpanLengthBits;
}
inline std::uint32_t spanLength(std::uint32_t span) {
  return (span & kSpanLengthMask) + 1;
}

// Clears the records; the byte values, and the spans of the byte codes over them.
void resetWindow(PhraseWindow& window);

// Copies `length` bytes from `from` to `to`, which lies after it; blocks of kCopyBlockBytes,
// so bytes up to a block past the end of both may be read and written. A block is read
// whole before it is written, so one that overlaps its destination copies what was there.
inline void copyPhrase(std::uint8_t* to, const std::uint8_t* from, std::uint32_t length) {
  std::uint8_t* const end = to + length;
  do {
    std::memmove(to, from, kCopyBlockBytes);
    to += kCopyBlockBytes;
    from += kCopyBlockBytes;
  } while (to < end);
}

// Moves the newest history, from `keepFrom` to `end`, to the start of the history, and
// adjusts every entry's span; phrases that fall out get start 0. Gives the new position of
// `end`.
std::uint32_t slideWindow(PhraseWindow& window, std::uint32_t keepFrom, std::uint32_t end);

}  // namespace kwendar
