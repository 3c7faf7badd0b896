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
    const std::uint32_t span = window->phrases[code].span;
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
  window->phrases[300].span = makeSpan(keepFrom, 40);        // the first phrase kept
  window->phrases[301].span = makeSpan(end - 10, 10);        // the newest
  window->phrases[302].span = makeSpan(keepFrom - 1, 3000);  // begins just before: falls out
  window->phrases[303].span = makeSpan(kWindowHistoryStart, kMaxPhraseBytes);
  window->phrases[98].span = makeSpan(end - 1, 1);        // a byte code seen lately
  window->phrases[99].span = makeSpan(keepFrom - 50, 1);  // and one seen long ago

  const std::uint32_t newEnd = slideWindow(*window, keepFrom, end);
  const std::uint32_t shift = keepFrom - kWindowHistoryStart;
  EXPECT_EQ(newEnd, end - shift);
  for (std::uint32_t at = keepFrom; at < end; ++at)
    ASSERT_EQ(window->bytes[at - shift], static_cast<std::uint8_t>(at * 7 / 3)) << at;

  EXPECT_EQ(window->phrases[300].span, makeSpan(kWindowHistoryStart, 40));
  EXPECT_EQ(window->phrases[301].span, makeSpan(end - 10 - shift, 10));
  EXPECT_EQ(spanStart(window->phrases[302].span), 0u);
  EXPECT_EQ(spanLength(window->phrases[302].span), 3000u);
  EXPECT_EQ(spanStart(window->phrases[303].span), 0u);
  EXPECT_EQ(spanLength(window->phrases[303].span), kMaxPhraseBytes);
  EXPECT_EQ(window->phrases[98].span, makeSpan(end - 1 - shift, 1));
  EXPECT_EQ(window->phrases[99].span, makeSpan(99, 1));
  EXPECT_EQ(window->bytes[99], 98);
}

}  // namespace
}  // namespace kwendar
