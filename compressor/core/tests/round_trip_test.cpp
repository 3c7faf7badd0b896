// Compression then decompression gives the input back byte for byte, also for inputs
// long enough to recycle dictionary entries many times over.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "fake_run.h"
#include "sample_bytes.h"

namespace kwendar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The same length and seed give the same bytes, since the standard fixes the output of mt19937.
Bytes wordText(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < length) {
    // Words of a growing vocabulary, so the text keeps bringing new phrases.
    const unsigned rank = random() % (2000 + static_cast<unsigned>(bytes.size() / 500));
    // Both constants are prime, so ranks below 100003 give distinct numbers with scattered digits:
    // rank 1 gives 7919, rank 13 gives 102947 % 100003 = 2944.
    const std::string number = std::to_string(rank * 7919 % 100003);
    const std::string_view end = random() % 9 == 0 ? ".\n" : " ";
    bytes.push_back('w');
    bytes.insert(bytes.end(), number.begin(), number.end());
    bytes.insert(bytes.end(), end.begin(), end.end());
  }
  // The last word may overshoot, so the text is cut to the exact length, perhaps inside a word.
  bytes.resize(length);
  return bytes;
}

Bytes runsOfBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < length) {
    // A run has 0 to 19999 bytes; an empty one adds nothing and the loop draws again.
    bytes.insert(bytes.end(), random() % 20000, static_cast<std::uint8_t>(random() % 4));
  }
  bytes.resize(length);
  return bytes;
}

TEST(KwendarRoundTrip, InputsThatRecycleEntries) {
  struct Case {
    const char* name;
    Bytes input;
  };
  // The step check below needs at least 6516 compressed bytes (6510 / 3 * 2 = 4340, above 4339),
  // so inputs that shrink well must be long.
  const Case cases[] = {
      {"text", wordText(3'000'000, 1)},
      {"random bytes", randomBytes(1'000'000, 2)},
      {"long runs", runsOfBytes(8'000'000, 3)},
      {"two alternating bytes", alternatingBytes(9'000'000)},
  };
  for (const Case& c : cases) {
    FakeRun packing(c.input);
    ASSERT_EQ(packing.compress(), 0) << c.name;
    // More steps than entry codes: the later ones recycled.
    ASSERT_GT((packing.output().size() - 6) / 3 * 2, 3839u + 500) << c.name;
    FakeRun unpacking(packing.output());
    ASSERT_EQ(unpacking.decompress(), 0) << c.name;
    EXPECT_EQ(unpacking.output().size(), c.input.size()) << c.name;
    EXPECT_TRUE(unpacking.output() == c.input) << c.name;
  }
}

TEST(KwendarRoundTrip, SmallInputs) {
  std::mt19937 random(4);
  // Starts at zero, so the empty input must round-trip too, time stamp included.
  for (std::size_t length = 0; length < 300; ++length) {
    Bytes input(length);
    // With only three byte values, even short inputs soon repeat phrases.
    for (auto& byte : input)
      byte = static_cast<std::uint8_t>(random() % 3);
    const RoundTrip trip = roundTrip(input);
    EXPECT_EQ(trip.compressStatus, 0) << length;
    EXPECT_EQ(trip.decompressStatus, 0) << length;
    EXPECT_TRUE(trip.restored == input) << length;
    EXPECT_EQ(trip.restoredStamp.time, kMarch1986.time);
    EXPECT_EQ(trip.restoredStamp.date, kMarch1986.date);
  }
}

}  // namespace
}  // namespace kwendar
