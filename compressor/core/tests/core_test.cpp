// The encoder and decoder cores over in-memory rings: the worked examples, and codes
// that the encoder cannot produce.
#include <gtest/gtest.h>

#include <string>

#include "decode_stream.h"
#include "encode_stream.h"
#include "ring_feeders.h"
#include "run_state.h"
#include "sample_bytes.h"

namespace kwendar {
namespace {

using Codes = std::vector<std::uint16_t>;

TEST(KwendarCores, EncoderExamples) {
  struct Case {
    const char* input;
    Codes codes;
  };
  const Case cases[] = {
      {"abababab", {98, 99, 257, 259, 99}},
      {"aaaaaaaaaa", {98, 257, 258, 259}},
      {"aaa", {98, 257}},
      {"a", {98}},
      {"", {}},
  };
  for (const Case& c : cases) {
    for (const std::int16_t ringLast : {std::int16_t{2048}, std::int16_t{2}}) {
      const auto result = encodeBytes(bytesOf(c.input), bothRings(ringLast));
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.codes, c.codes) << c.input << ", ring " << ringLast;
    }
  }
}

TEST(KwendarCores, DecoderExamples) {
  struct Case {
    Codes codes;
    const char* output;
  };
  const Case cases[] = {
      {{98, 99, 257, 259, 99, 0}, "abababab"},
      {{98, 257, 0}, "aaa"},  // 257 is the entry made one step before, completed just in time
      {{98, 257, 258, 259, 0}, "aaaaaaaaaa"},
      {{0, 98}, ""},  // nothing behind the end code is looked at
      {{98, 99, 0, 4000, 1}, "ab"},
  };
  for (const Case& c : cases) {
    for (const std::int16_t ringLast : {std::int16_t{2047}, std::int16_t{1}, std::int16_t{2}}) {
      const auto result = decodeCodes(c.codes, bothRings(ringLast));
      EXPECT_EQ(result.status, 0);
      EXPECT_TRUE(result.ended);
      EXPECT_EQ(result.bytes, bytesOf(c.output)) << c.output << ", ring " << ringLast;
    }
  }
}

TEST(KwendarCores, CodesTheEncoderCannotProduceStopTheDecoder) {
  const Codes cases[] = {
      {257},                // an entry before any was made
      {98, 258},            // the step's own new entry
      {98, 99, 300},        // an entry not made yet
      {98, 4095},           // the last code, long before it is handed out
      {98, 99, 100, 4096},  // wider than 12 bits (only a core fed directly can see one)
      {98, 99, 257, 259, 99, 262},
  };
  for (const Codes& codes : cases) {
    const auto result = decodeCodes(codes);
    EXPECT_EQ(result.status, StatusInvalidData) << ::testing::PrintToString(codes);
  }
}

TEST(KwendarCores, DecoderRefusesTheRecycledCodeOfItsOwnStep) {
  // Fill the dictionary with a long run, then send the code the next step recycles.
  std::vector<std::uint8_t> run;
  for (int k = 1; k <= 3839; ++k)
    run.insert(run.end(), static_cast<std::size_t>(k), 'a');
  auto codes = encodeBytes(run).codes;
  ASSERT_EQ(codes.back(), 4094);
  const auto valid = decodeCodes(codes);
  ASSERT_EQ(valid.status, 0);
  ASSERT_EQ(valid.bytes.size(), run.size());

  codes.push_back(4095);  // recycled in the step that would receive it
  EXPECT_EQ(decodeCodes(codes).status, StatusInvalidData);
  codes.back() = 4094;  // still in use: fine
  EXPECT_EQ(decodeCodes(codes).status, 0);
}

TEST(KwendarCores, PhrasesThatSlidOutOfTheWindowAreRebuiltFromTheirChains) {
  // Entries made at the start, then a run long enough to push them out of the decoder's
  // window without recycling them, then the start again, coded mostly with those entries.
  const std::string start = "abcabcabcabcabc";
  const std::string text = start + std::string(kWindowHistoryBytes + 100'000, 'z') + start;
  const std::vector<std::uint8_t> input(text.begin(), text.end());
  const auto encoded = encodeBytes(input);
  ASSERT_EQ(encoded.status, 0);
  ASSERT_LT(encoded.codes.size(), 3839u);  // nothing recycled
  const Codes firstCodes(encoded.codes.begin(), encoded.codes.begin() + 7);
  ASSERT_EQ(firstCodes, (Codes{98, 99, 100, 257, 259, 258, 260}));
  const Codes lastCodes(encoded.codes.end() - 4, encoded.codes.end());
  // 262 = "bca" and 261 = "cab" were made before the run.
  EXPECT_EQ(lastCodes, (Codes{262, 1117, 261, 100}));

  const auto decoded = decodeCodes(encoded.codes);
  ASSERT_EQ(decoded.status, 0);
  EXPECT_TRUE(decoded.bytes == input);
}

// Every fill and every drain fails.
struct FailingSteps final : ByteRingFiller, CodeRingDrainer, CodeRingFiller, ByteRingDrainer {
  std::int16_t fill(ByteRing&) override { return -1; }
  std::int16_t drain(CodeRing&) override { return -1; }
  std::int16_t fill(CodeRing&) override { return -1; }
  std::int16_t drain(ByteRing&) override { return -1; }
};

TEST(KwendarCores, CallbackFailuresGiveTheirStatus) {
  CoderTables tables;
  FailingSteps failing;
  std::uint8_t bytes[4];
  std::uint16_t codes[4] = {98, 99, 100, 0};
  // Output ring of 2 bytes: "abc" fills it at the first byte of the third phrase.
  {
    ByteRing out{bytes, 2, 0, 0, 0};
    CodeRing in{codes, 3, 0, 3};
    EXPECT_EQ(decodeStream(failing, failing, *tables.leaves, *tables.window, out, in),
              StatusFirstByteWriteFailed);
  }
  // "a" then "aa": the ring fills in the middle of the second phrase.
  {
    std::uint16_t run[4] = {98, 257, 0, 0};
    ByteRing out{bytes, 2, 0, 0, 0};
    CodeRing in{run, 3, 0, 3};
    EXPECT_EQ(decodeStream(failing, failing, *tables.leaves, *tables.window, out, in),
              StatusByteWriteFailed);
  }
  {
    ByteRing out{bytes, 2, 0, 0, 0};
    CodeRing in{codes, 3, 0, 0};
    EXPECT_EQ(decodeStream(failing, failing, *tables.leaves, *tables.window, out, in),
              StatusCodeReadFailed);
  }
  // Encoder: a failing first fill, a failing later fill, a failing drain.
  {
    ByteRing in{bytes, 3, 0, 0, 0};
    CodeRing out{codes, 3, 0, 0};
    EXPECT_EQ(
        encodeStream(failing, failing, *tables.phrases, *tables.leaves, *tables.index, in, out),
        StatusReadFirstFailed);
  }
  {
    std::uint8_t ab[4] = {'a', 'b', 0, 0};
    ByteRing in{ab, 3, 0, 2, 0};
    CodeRing out{codes, 3, 0, 0};
    EXPECT_EQ(
        encodeStream(failing, failing, *tables.phrases, *tables.leaves, *tables.index, in, out),
        StatusReadFailed);
  }
  {
    std::uint8_t abcd[5] = {'a', 'b', 'c', 'd', 0};
    ByteRing in{abcd, 4, 0, 4, 1};
    CodeRing out{codes, 2, 0, 0};  // holds 2 codes; the third needs a drain
    EXPECT_EQ(
        encodeStream(failing, failing, *tables.phrases, *tables.leaves, *tables.index, in, out),
        StatusCodeWriteFailed);
  }
}

}  // namespace
}  // namespace kwendar
