/*
 * Sets up and slides the decoder's window, keeping the spans in the dictionary records in step
 * with the bytes they point at.
 */
#include "phrase_window.h"

#include "file_format.h"

namespace kwendar {

void resetWindow(PhraseWindow& window) {
  window.phrases.fill({0, 0, 0});
  for (std::uint32_t code = 1; code < kFirstEntryCode; ++code) {
    window.bytes[code] = static_cast<std::uint8_t>(code - 1);
    window.phrases[code].span = makeSpan(code, 1);
  }
}

std::uint32_t slideWindow(PhraseWindow& window, std::uint32_t keepFrom, std::uint32_t end) {
  // keepFrom must be at least kWindowHistoryStart, or this unsigned difference wraps. With a shift
  // of 1000, a kept phrase at 1300 moves to 300.
  const std::uint32_t shift = keepFrom - kWindowHistoryStart;
  std::memmove(window.bytes.data() + kWindowHistoryStart, window.bytes.data() + keepFrom,
               end - keepFrom);
  // A byte code that falls out goes back to its own byte; an entry keeps its length.
  for (std::uint32_t code = 1; code < kCodeCount; ++code) {
    const std::uint32_t span = window.phrases[code].span;
    const std::uint32_t start = spanStart(span);
    const std::uint32_t fallback = code < kFirstEntryCode ? code : 0;
    // A phrase that starts before keepFrom is dropped even if its end is kept.
    window.phrases[code].span =
        makeSpan(start >= keepFrom ? start - shift : fallback, spanLength(span));
  }
  return end - shift;
}

}  // namespace kwendar
