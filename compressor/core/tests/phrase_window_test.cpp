// The decoder's window of recent output: a slide keeps the newest history and the spans of
// the phrases in it; the others fall out, except the byte codes, which go back to their byte.
#include <gtest/gtest.h>

#include <memory>

#include "phrase_window.h"

namespace kwendar {
namespace {

TEST(KwendarPhraseWindow, ByteCodesStartOnTheirOwnByte) {
  auto window = std::make_unique<PhraseWindow>();
  resetWindow(*window);
  for (std::uint32_t code = 1; code < kFirstEntryCode; ++code) {
    const std::uint32_t span = window->spans[code];
    ASSERT_EQ(spanLength(span), 1u);
    EXPECT_EQ(window->bytes[spanStart(span)], code - 1);
  }
}

TEST(KwendarPhraseWindow, ASlideKeepsTheNewestHistory) {
  auto window = std::make_unique<PhraseWindow>();
  resetWindow(*window);
  const std::uint32_t end = kWindowEnd - 100;
  for (std::uint32_t at = kWindowHistoryStart; at < end; ++at)
    window->bytes[at] = static_cast<std::uint8_t>(at * 7 / 3);
  const std::uint32_t keepFrom = end - 5000;
  window->spans[300] = makeSpan(keepFrom, 40);        // the first phrase kept
  window->spans[301] = makeSpan(end - 10, 10);        // the newest
  window->spans[302] = makeSpan(keepFrom - 1, 3000);  // begins just before: falls out
  window->spans[303] = makeSpan(kWindowHistoryStart, kMaxPhraseBytes);
  window->spans[98] = makeSpan(end - 1, 1);        // a byte code seen lately
  window->spans[99] = makeSpan(keepFrom - 50, 1);  // and one seen long ago

  const std::uint32_t newEnd = slideWindow(*window, keepFrom, end);
  const std::uint32_t shift = keepFrom - kWindowHistoryStart;
  EXPECT_EQ(newEnd, end - shift);
  for (std::uint32_t at = keepFrom; at < end; ++at)
    ASSERT_EQ(window->bytes[at - shift], static_cast<std::uint8_t>(at * 7 / 3)) << at;

  EXPECT_EQ(window->spans[300], makeSpan(kWindowHistoryStart, 40));
  EXPECT_EQ(window->spans[301], makeSpan(end - 10 - shift, 10));
  EXPECT_EQ(spanStart(window->spans[302]), 0u);
  EXPECT_EQ(spanLength(window->spans[302]), 3000u);
  EXPECT_EQ(spanStart(window->spans[303]), 0u);
  EXPECT_EQ(spanLength(window->spans[303]), kMaxPhraseBytes);
  EXPECT_EQ(window->spans[98], makeSpan(end - 1 - shift, 1));
  EXPECT_EQ(window->spans[99], makeSpan(99, 1));
  EXPECT_EQ(window->bytes[99], 98);
}

}  // namespace
}  // namespace kwendar
