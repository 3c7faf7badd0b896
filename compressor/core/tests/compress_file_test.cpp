// A compression run through the block layer: the exact file, counts, progress, failures.
#include <gtest/gtest.h>

#include "fake_run.h"
#include "file_format.h"
#include "ring_feeders.h"
#include "sample_bytes.h"

namespace kwendar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// For "abababab" the codes are 98, 99, 257, 259, 99 and the end code 0. Two codes of 12 bits share
// three bytes: 98 and 99, 0x062 and 0x063, give 06 20 63. An even number of codes, as for "ab",
// leaves the end code without a partner, so a whole group of zeros follows.
TEST(KwendarCompressFile, WholeFiles) {
  struct Case {
    const char* input;
    Bytes file;
  };
  const Case cases[] = {
      {"abababab",
       {0x06, 0xFF, 0xCA, 0x53, 0x6E, 0x0C, 0x06, 0x20, 0x63, 0x10, 0x11, 0x03, 0x06, 0x30, 0x00}},
      {"", {0x06, 0xFF, 0xCA, 0x53, 0x6E, 0x0C, 0x00, 0x00, 0x00}},
      {"a", {0x06, 0xFF, 0xCA, 0x53, 0x6E, 0x0C, 0x06, 0x20, 0x00}},
      {"ab", {0x06, 0xFF, 0xCA, 0x53, 0x6E, 0x0C, 0x06, 0x20, 0x63, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    FakeRun run(bytesOf(c.input));
    EXPECT_EQ(run.compress(), 0) << c.input;
    EXPECT_EQ(run.output(), c.file) << c.input;
    EXPECT_EQ(run.errors(), "");
    // The output and its duplicate are closed, and the output carries the input's stamp.
    EXPECT_FALSE(run.dos.isOpen(run.run.outputHandle));
    // The duplicate is looked for under the number right after the output's handle.
    EXPECT_FALSE(run.dos.isOpen(run.run.outputHandle + 1));
    // The same stamp stands in the header from the third byte on, low byte first: CA 53 for the
    // time, 6E 0C for the date.
    EXPECT_EQ(run.outputFile->stamp.time, 0x53CA);
    EXPECT_EQ(run.outputFile->stamp.date, 0x0C6E);
    run.endRun();
    EXPECT_EQ(run.dos.blocksInUse(), 0);
  }
}

// The ratio is output divided by input, with the 6 header bytes counted as output: "abc" takes 6 +
// 2 groups of 3 = 12 bytes, so 12 / 3 = 4. Empty input shows a ratio of 0 instead of dividing by
// zero.
TEST(KwendarCompressFile, StatisticsLine) {
  struct Case {
    const char* input;
    bool readAhead;
    const char* line;
  };
  const Case cases[] = {
      {"abababab", false, "Input = 8, Output = 15, Ratio = 1.875000\n"},
      // Bytes read ahead to choose the direction are compressed and counted like the rest.
      {"abababab", true, "Input = 8, Output = 15, Ratio = 1.875000\n"},
      {"abc", true, "Input = 3, Output = 12, Ratio = 4.000000\n"},
      {"", false, "Input = 0, Output = 9, Ratio = 0.000000\n"},
  };
  for (const Case& c : cases) {
    FakeRun run(bytesOf(c.input));
    run.run.statistics = 1;
    if (c.readAhead) run.readAhead();
    EXPECT_EQ(run.compress(), 0);
    EXPECT_EQ(run.errors(), c.line);
    // A second run without reading ahead gives the file to compare with: reading ahead must not
    // change a byte of it.
    FakeRun direct(bytesOf(c.input));
    ASSERT_EQ(direct.compress(), 0);
    EXPECT_EQ(run.output(), direct.output());
  }
}

TEST(KwendarCompressFile, ProgressDigitsOnePerRefillAndWrapAfterNine) {
  // Twelve full refills of 2048 bytes, then one that finds the end.
  FakeRun run(Bytes(2048 * 12, 'x'));
  run.run.noisy = 1;
  EXPECT_EQ(run.compress(), 0);
  EXPECT_EQ(run.errors(), "0123456789012\n");
  // The field holds the digit to be shown next: thirteen were written, 0 to 9 and then 0 to 2.
  EXPECT_EQ(run.run.progressDigit, '3');
}

TEST(KwendarCompressFile, GroupsCarryTheCoresCodesAcrossBlocks) {
  const Bytes input = randomBytes(20000, 3);
  const auto codes = encodeBytes(input).codes;
  FakeRun run(input);
  ASSERT_EQ(run.compress(), 0);
  const Bytes& file = run.output();
  // At least one zero code follows the data, and the total is rounded up to pairs: 5 codes need 3
  // groups, and 4 codes need 3 as well.
  const std::size_t groups = (codes.size() + 2) / 2;
  // This must hold before the loop below, which reads whole groups of three bytes up to the end of
  // the file.
  ASSERT_EQ(file.size(), 6 + 3 * groups);
  ASSERT_GT(file.size(), 3 * kBlockBufferBytes);
  std::vector<std::uint16_t> unpacked;
  for (std::size_t at = 6; at < file.size(); at += 3) {
    unpacked.push_back(firstCode(&file[at]));
    unpacked.push_back(secondCode(&file[at]));
  }
  std::vector<std::uint16_t> expected = codes;
  expected.resize(groups * 2, 0);
  EXPECT_TRUE(unpacked == expected);
  // The first block holds the header and 510 groups, each later one 512.
  EXPECT_EQ(run.dos.writeCalls(run.run.outputHandle),
            static_cast<int>((file.size() + 1535) / 1536));
}

// Input long enough that the k data codes, 1020 <= k <= 1024, need no drain during the run
// but overflow the first block while the end codes go in.
Bytes inputFillingTheFirstBlockAtTheEnd() {
  const Bytes source = randomBytes(4000, 11);
  // A code stands for at least one byte, so 1000 bytes cannot give more than 1000 codes, and the
  // search starts below the wanted range.
  for (std::size_t length = 1000; length < source.size(); ++length) {
    const Bytes input(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
    const std::size_t codes = encodeBytes(input).codes.size();
    // Behind the header the first block has room for 510 groups, which is 1020 codes. With 1019
    // the end code would still fit; from 1020 on it needs another group.
    if (codes >= 1020 && codes <= 1024) return input;
  }
  // A function that returns a value cannot use the fatal assertions, so the failure is recorded
  // and an empty input returned.
  ADD_FAILURE() << "no such input";
  return {};
}

TEST(KwendarCompressFile, FailuresGiveStatusAndMessage) {
  struct Case {
    const char* name;
    Bytes input;
    // Sets up the failure on the fake before the run starts. A plain function pointer is enough
    // because the lambdas capture nothing.
    void (*inject)(FakeRun&);
    std::int16_t status;
  };
  // The fake's reason for each failed read or write follows the message.
  const Case cases[] = {
      {"first read", bytesOf("abc"), [](FakeRun& r) { r.dos.failRead(r.run.inputHandle, 1); }, 101},
      {"later read", Bytes(5000, 'q'), [](FakeRun& r) { r.dos.failRead(r.run.inputHandle, 2); },
       102},
      {"write during the run", randomBytes(5000, 5),
       [](FakeRun& r) { r.dos.failWrite(r.run.outputHandle, 1); }, 110},
      {"write of the end codes", inputFillingTheFirstBlockAtTheEnd(),
       [](FakeRun& r) { r.dos.failWrite(r.run.outputHandle, 1); }, 250},
      {"short last block", bytesOf("abababab"),
       [](FakeRun& r) { r.dos.shortWrite(r.run.outputHandle, 1, 10); }, 251},
      {"failed last block", bytesOf("abababab"),
       [](FakeRun& r) { r.dos.failWrite(r.run.outputHandle, 1); }, 251},
      {"held-back output not put out", bytesOf("abababab"),
       [](FakeRun& r) { r.dos.failFlush(r.run.outputHandle); }, 251},
  };
  for (const Case& c : cases) {
    FakeRun run(c.input);
    // Statistics are asked for so that the exact comparison below also proves that a failed run
    // prints none.
    run.run.statistics = 1;
    c.inject(run);
    EXPECT_EQ(run.compress(), c.status) << c.name;
    // The statuses below 110 in this table, 101 and 102, come from reads; the others come from
    // writes or the flush.
    const std::string reason =
        c.status < 110 ? FakeDosHandles::kReadFailure : FakeDosHandles::kWriteFailure;
    EXPECT_EQ(run.errors(), "I/O error " + std::to_string(c.status) +
                                " occured during processing\n" + reason + "\n")
        << c.name;
    run.endRun();
    EXPECT_EQ(run.dos.blocksInUse(), 0) << c.name;
  }
}

TEST(KwendarCompressFile, TablesThatCannotBeHad) {
  // Each of the three requests for memory fails in turn, so the later rounds also check that
  // blocks obtained before the failure are given back.
  for (int table = 1; table <= 3; ++table) {
    FakeRun run(bytesOf("abc"));
    run.dos.failMemory(table);
    EXPECT_EQ(run.compress(), StatusNoStorage);
    EXPECT_EQ(run.errors(), "Storage allocation failed\n");
    run.endRun();
    EXPECT_EQ(run.dos.blocksInUse(), 0);
    // Not even the header may have been written.
    EXPECT_TRUE(run.output().empty());
  }
}

}  // namespace
}  // namespace kwendar
