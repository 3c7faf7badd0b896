#include "phrase_window.h"

#include "code_groups.h"

namespace kwendar {

void resetWindow(PhraseWindow& window) {
  window.spans.fill(0);
  for (std::uint32_t value = 0; value < 256; ++value) {
    window.bytes[value] = static_cast<std::uint8_t>(value);
    window.spans[value + 1] = makeSpan(value, 1);
  }
}

std::uint32_t slideWindow(PhraseWindow& window, std::uint32_t keepFrom, std::uint32_t end) {
  const std::uint32_t shift = keepFrom - kWindowHistoryStart;
  std::memmove(window.bytes.data() + kWindowHistoryStart, window.bytes.data() + keepFrom,
               end - keepFrom);
  for (std::uint32_t code = kFirstEntryCode; code < kCodeCount; ++code) {
    const std::uint32_t span = window.spans[code];
    const std::uint32_t start = spanStart(span);
    const std::uint32_t length = span & kSpanLengthMask;
    window.spans[code] = start >= keepFrom ? (start - shift) << kSpanLengthBits | length : length;
  }
  return end - shift;
}

}  // namespace kwendar
