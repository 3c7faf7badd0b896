// A decompression run through the block layer: header, cut and damaged files, failures.
#include <gtest/gtest.h>

#include <random>

#include "fake_run.h"

namespace kwendar {
namespace {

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
    run.endRun();
    EXPECT_EQ(run.dos.blocksInUse(), 0);
  }
}

// Every file the compressor writes ends with an end code; data that runs out before one was
// cut short. What it holds is written all the same, and the run fails.
TEST(KwendarDecompressFile, EndOfDataCases) {
  const Bytes header(kAbababab.begin(), kAbababab.begin() + 6);
  Bytes trailingGarbage = kAbababab;
  trailingGarbage.insert(trailingGarbage.end(), {0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF});
  const char* const endsEarly = "Compressed data ends early\n";
  struct Case {
    const char* name;
    Bytes file;
    std::int16_t status;
    const char* output;
  };
  const Case cases[] = {
      {"header only", header, StatusDataEndsEarly, ""},
      {"cut at a group boundary", Bytes(kAbababab.begin(), kAbababab.begin() + 12),
       StatusDataEndsEarly, "abababa"},
      {"one byte of a group left", Bytes(kAbababab.begin(), kAbababab.begin() + 13),
       StatusDataEndsEarly, "abababa"},
      {"two bytes of a group left", Bytes(kAbababab.begin(), kAbababab.begin() + 14),
       StatusDataEndsEarly, "abababa"},
      {"the whole file", kAbababab, 0, "abababab"},
      {"groups after the end code", trailingGarbage, 0, "abababab"},
  };
  for (const bool readAhead : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (readAhead ? ", header read ahead" : ""));
      FakeRun run(c.file);
      run.run.statistics = 1;
      if (readAhead) run.readAhead();
      EXPECT_EQ(run.decompress(), c.status);
      EXPECT_EQ(std::string(run.output().begin(), run.output().end()), c.output);
      if (c.status == 0) {
        EXPECT_NE(run.errors().find("Input = "), std::string::npos) << run.errors();
        EXPECT_FALSE(run.dos.isOpen(run.run.outputHandle));
      } else {
        // No statistics and no stamp for a failed run; its output is not closed yet.
        EXPECT_EQ(run.errors(), endsEarly);
        EXPECT_EQ(run.outputFile->stamp.date, 0);
        EXPECT_TRUE(run.dos.isOpen(run.run.outputHandle));
      }
      run.endRun();
      EXPECT_EQ(run.dos.blocksInUse(), 0);
    }
  }
}

// The shortest start of `source` that compresses to `size` bytes. A byte more adds at most
// one code, so the compressed size grows by one group at most and never shrinks.
Bytes startCompressingTo(const Bytes& source, std::size_t size) {
  std::size_t length = 1;
  for (;;) {
    const Bytes start(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
    const std::size_t got = compressed(start).size();
    if (got == size) return start;
    if (got > size || length == source.size()) break;
    length = std::min(source.size(), length + std::max<std::size_t>(1, (size - got) / 2));
  }
  ADD_FAILURE() << "nothing compresses to " << size << " bytes";
  return {};
}

// The end code in the very last group of a block, the file ending right behind it: nothing
// more is read, so nothing looks cut short, whatever size the reads have (in whole groups: a
// read that ends inside a group can only be the end of the file).
TEST(KwendarDecompressFile, AnEndCodeAtTheEndOfABlockEndsTheDataWhole) {
  const Bytes source = text(20000);
  for (const std::size_t blocks : {1u, 2u}) {
    const Bytes data = startCompressingTo(source, blocks * kBlockBufferBytes);
    const Bytes file = compressed(data);
    for (const std::int32_t readLimit : {-1, 6, 510}) {
      for (const bool readAhead : {false, true}) {
        SCOPED_TRACE("file of " + std::to_string(file.size()) + " bytes, reads of " +
                     std::to_string(readLimit) + (readAhead ? ", header read ahead" : ""));
        FakeRun run(file);
        if (readAhead) run.readAhead();
        run.dos.limitReads(run.run.inputHandle, readLimit);
        EXPECT_EQ(run.decompress(), 0);
        EXPECT_EQ(run.output(), data);
        EXPECT_EQ(run.errors(), "");
      }
    }
  }
}

TEST(KwendarDecompressFile, EveryPrefixOfAFileGivesAPrefixOfTheData) {
  const Bytes data = text(6000);
  const Bytes file = compressed(data);
  ASSERT_GT(file.size(), 1536u);
  for (std::size_t length = 6; length <= file.size(); ++length) {
    FakeRun run(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    const bool whole = length == file.size();
    ASSERT_EQ(run.decompress(), whole ? 0 : StatusDataEndsEarly) << length;
    const Bytes& out = run.output();
    ASSERT_LE(out.size(), data.size());
    ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << length;
    if (whole) {
      EXPECT_EQ(out.size(), data.size());
    } else {
      // The groups before the cut are all written: at least one byte per code.
      ASSERT_GE(out.size(), (length - 6) / 3 * 2) << length;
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
    run.endRun();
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
       "input error\nInput/output error\n"},
      {"later read", big, [](FakeRun& r) { r.dos.failRead(r.run.inputHandle, 2); }, 201,
       "I/O error 201 occured during processing\nInput/output error\n"},
      {"last output", kAbababab, [](FakeRun& r) { r.dos.failWrite(r.run.outputHandle, 1); }, 250,
       "I/O error 250 occured during processing\nNo space left on device\n"},
      {"short last output", kAbababab,
       [](FakeRun& r) { r.dos.shortWrite(r.run.outputHandle, 1, 3); }, 250,
       "I/O error 250 occured during processing\nNo space left on device\n"},
      {"held-back output not put out", kAbababab,
       [](FakeRun& r) { r.dos.failFlush(r.run.outputHandle); }, 250,
       "I/O error 250 occured during processing\nNo space left on device\n"},
      // A write error comes first: what was cut short could not even be written.
      {"last output of data cut short", Bytes(kAbababab.begin(), kAbababab.end() - 3),
       [](FakeRun& r) { r.dos.failWrite(r.run.outputHandle, 1); }, 250,
       "I/O error 250 occured during processing\nNo space left on device\n"},
      {"memory", kAbababab, [](FakeRun& r) { r.dos.failMemory(2); }, 1001,
       "Storage allocation failed\n"},
  };
  for (const Case& c : cases) {
    FakeRun run(c.file);
    c.inject(run);
    EXPECT_EQ(run.decompress(), c.status) << c.name;
    EXPECT_EQ(run.errors(), c.message) << c.name;
    run.endRun();
    EXPECT_EQ(run.dos.blocksInUse(), 0) << c.name;
  }
  // A write failing while the run goes on: 202 at a phrase's first byte, 203 inside one.
  FakeRun run(big);
  run.dos.failWrite(run.run.outputHandle, 3);
  const std::int16_t status = run.decompress();
  EXPECT_TRUE(status == 202 || status == 203) << status;
  EXPECT_EQ(run.errors(), "I/O error " + std::to_string(status) +
                              " occured during processing\nNo space left on device\n");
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
