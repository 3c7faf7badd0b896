// A decompression run through the block layer: header, cut and damaged files, failures.
#include <gtest/gtest.h>

#include <random>

#include "fake_run.h"

namespace kwendar {
namespace {

using testing::FakeRun;
using Bytes = std::vector<std::uint8_t>;

const Bytes kAbababab = {0x06, 0xFF, 0xCA, 0x53, 0x6E, 0x0C, 0x06, 0x20,
                         0x63, 0x10, 0x11, 0x03, 0x06, 0x30, 0x00};

Bytes text(std::size_t length) {
  static const char* const words[] = {"the ", "quick ", "brown ", "fox ", "jumps\n", "over ",
                                      "a ",   "lazy ",  "dog, ",  "and ", "runs. "};
  std::mt19937 random(1);
  Bytes bytes;
  while (bytes.size() < length) {
    const char* word = words[random() % 11];
    bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
  }
  bytes.resize(length);
  return bytes;
}

Bytes compressed(const Bytes& input) {
  FakeRun run(input);
  EXPECT_EQ(run.compress(), 0);
  return run.output();
}

TEST(KwendarDecompressFile, RestoresDataAndStamp) {
  for (const bool readAhead : {false, true}) {
    FakeRun run(kAbababab, {1, 1});
    run.run.statistics = 1;
    if (readAhead) run.readAhead();
    EXPECT_EQ(run.decompress(), 0);
    EXPECT_EQ(std::string(run.output().begin(), run.output().end()), "abababab");
    // The input count is the whole compressed file, header included.
    EXPECT_EQ(run.errors(), "Input = 15, Output = 8, Ratio = 0.533333\n");
    EXPECT_EQ(run.outputFile->stamp.time, 0x53CA);
    EXPECT_EQ(run.outputFile->stamp.date, 0x0C6E);
    EXPECT_FALSE(run.dos.isOpen(run.run.outputHandle));
    EXPECT_EQ(run.dos.blocksInUse(), 0);
  }
}

TEST(KwendarDecompressFile, EndOfDataCases) {
  const Bytes header(kAbababab.begin(), kAbababab.begin() + 6);
  Bytes trailingGarbage = kAbababab;
  trailingGarbage.insert(trailingGarbage.end(), {0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF});
  struct Case {
    const char* name;
    Bytes file;
    const char* output;
  };
  const Case cases[] = {
      {"header only", header, ""},
      {"cut at a group boundary", Bytes(kAbababab.begin(), kAbababab.begin() + 12), "abababa"},
      {"one byte of a group left", Bytes(kAbababab.begin(), kAbababab.begin() + 13), "abababa"},
      {"two bytes of a group left", Bytes(kAbababab.begin(), kAbababab.begin() + 14), "abababa"},
      {"groups after the end code", trailingGarbage, "abababab"},
  };
  for (const Case& c : cases) {
    FakeRun run(c.file);
    EXPECT_EQ(run.decompress(), 0) << c.name;
    EXPECT_EQ(std::string(run.output().begin(), run.output().end()), c.output) << c.name;
    EXPECT_EQ(run.errors(), "") << c.name;
  }
}

TEST(KwendarDecompressFile, EveryPrefixOfAFileGivesAPrefixOfTheData) {
  const Bytes data = text(6000);
  const Bytes file = compressed(data);
  ASSERT_GT(file.size(), 1536u);
  for (std::size_t length = 6; length <= file.size(); ++length) {
    FakeRun run(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_EQ(run.decompress(), 0) << length;
    const Bytes& out = run.output();
    ASSERT_LE(out.size(), data.size());
    ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << length;
    if (length == file.size()) {
      EXPECT_EQ(out.size(), data.size());
    }
  }
}

TEST(KwendarDecompressFile, RefusedInputs) {
  struct Case {
    const char* name;
    Bytes file;
    std::int16_t status;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, 1102, "input file must be at least 6 bytes long\n"},
      {"five bytes", {6, 255, 0, 0, 0}, 1102, "input file must be at least 6 bytes long\n"},
      {"second signature byte",
       {6, 254, 0, 0, 0, 0},
       1103,
       "This file was not encoded by KWENDAR\n"},
      {"first signature byte",
       {7, 255, 0, 0, 0, 0, 0, 0, 0},
       1103,
       "This file was not encoded by KWENDAR\n"},
      // 98, then 258: the entry of the step receiving it.
      {"code not yet made",
       {6, 255, 0, 0, 0, 0, 0x06, 0x21, 0x02},
       204,
       "Invalid compressed data\n"},
  };
  for (const Case& c : cases) {
    FakeRun run(c.file);
    EXPECT_EQ(run.decompress(), c.status) << c.name;
    EXPECT_EQ(run.errors(), c.message) << c.name;
    EXPECT_EQ(run.dos.blocksInUse(), 0) << c.name;
  }
}

TEST(KwendarDecompressFile, FailuresGiveStatusAndMessage) {
  const Bytes big = compressed(text(50000));
  struct Case {
    const char* name;
    Bytes file;
    void (*inject)(FakeRun&);
    std::int16_t status;
    const char* message;
  };
  const Case cases[] = {
      {"first read", kAbababab, [](FakeRun& r) { r.dos.failRead(r.run.inputHandle, 1); }, 1101,
       "input error\n"},
      {"later read", big, [](FakeRun& r) { r.dos.failRead(r.run.inputHandle, 2); }, 201,
       "I/O error 201 occured during processing\n"},
      {"last output", kAbababab, [](FakeRun& r) { r.dos.failWrite(r.run.outputHandle, 1); }, 250,
       "I/O error 250 occured during processing\n"},
      {"short last output", kAbababab,
       [](FakeRun& r) { r.dos.shortWrite(r.run.outputHandle, 1, 3); }, 250,
       "I/O error 250 occured during processing\n"},
      {"held-back output not put out", kAbababab,
       [](FakeRun& r) { r.dos.failFlush(r.run.outputHandle); }, 250,
       "I/O error 250 occured during processing\n"},
      {"memory", kAbababab, [](FakeRun& r) { r.dos.failMemory(2); }, 1001,
       "Storage allocation failed\n"},
  };
  for (const Case& c : cases) {
    FakeRun run(c.file);
    c.inject(run);
    EXPECT_EQ(run.decompress(), c.status) << c.name;
    EXPECT_EQ(run.errors(), c.message) << c.name;
    EXPECT_EQ(run.dos.blocksInUse(), 0) << c.name;
  }
  // A write failing while the run goes on: 202 at a phrase's first byte, 203 inside one.
  FakeRun run(big);
  run.dos.failWrite(run.run.outputHandle, 3);
  const std::int16_t status = run.decompress();
  EXPECT_TRUE(status == 202 || status == 203) << status;
  EXPECT_EQ(run.errors(), "I/O error " + std::to_string(status) + " occured during processing\n");
}

TEST(KwendarDecompressFile, ProgressDigitsOnePerCodeRefill) {
  const Bytes file = compressed(text(40000));
  FakeRun run(file);
  run.run.noisy = 1;
  ASSERT_EQ(run.decompress(), 0);
  const std::size_t codes = (file.size() - 6) / 3 * 2;
  std::string digits;
  for (std::size_t refill = 0; refill <= codes / 1023; ++refill)
    digits += char('0' + refill % 10);
  EXPECT_EQ(run.errors(), digits + "\n");
}

}  // namespace
}  // namespace kwendar
