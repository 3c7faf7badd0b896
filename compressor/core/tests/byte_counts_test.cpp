// The byte counts of a run past 2 GiB and 4 GiB: the block layer adds to them without
// wrapping, and the statistics line shows them whole. The counts start near the limits, so
// that no test has to move gigabytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_io.h"
#include "fake_run.h"
#include "file_format.h"

namespace kwendar {
namespace {

constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

TEST(KwendarByteCounts, ReadsAndWritesCountOnPastTheLimitsOf32Bits) {
  for (const std::int64_t start : {k2GiB - 100, k4GiB - 100, 5 * k4GiB}) {
    SCOPED_TRACE(start);
    FakeRun fake(std::vector<std::uint8_t>(5000, 'a'));
    BlockIo io = fake.blockIo();

    fake.run.inputCount = start;
    ByteRing input{fake.memory->byteRingStorage(), kEncoderInputLast, 0, 0, 0};
    ASSERT_EQ(fillInputRing(io, input), 0);
    EXPECT_EQ(fake.run.inputCount, start + kEncoderInputLast);

    fake.run.outputCount = start;
    ByteRing output{fake.memory->byteRingStorage(), kDecoderOutputLast, 0, 1000, 0};
    ASSERT_EQ(drainOutputRing(io, output), 0);
    EXPECT_EQ(fake.run.outputCount, start + 1000);

    // A full block goes out when the next group needs its room.
    fake.run.outputCount = start;
    fake.run.blockFill = static_cast<std::int16_t>(kBlockBufferBytes);
    fake.run.halfPending = 0;
    CodeRing codes{fake.memory->codeRingStorage(), kEncoderCodeLast, 0, 0};
    ASSERT_EQ(putCode(io, codes, 98), 0);
    ASSERT_EQ(putCode(io, codes, 99), 0);
    ASSERT_EQ(drainCodeRing(io, codes), 0);
    EXPECT_EQ(fake.run.outputCount, start + static_cast<std::int64_t>(kBlockBufferBytes));

    fake.run.inputCount = start;
    fake.run.blockFill = fake.run.blockCount = 0;
    fake.run.halfPending = 0;
    ASSERT_GE(readCode(io), 0);
    EXPECT_EQ(fake.run.inputCount, start + static_cast<std::int64_t>(kBlockBufferBytes));
  }
}

TEST(KwendarByteCounts, TheStatisticsLineShowsAnySize) {
  const struct {
    std::int64_t input;
    std::int64_t output;
    const char* line;
  } cases[] = {
      {2'500'000'000, 1'000'000'000, "Input = 2500000000, Output = 1000000000, Ratio = 0.400000\n"},
      {5'000'000'000, k4GiB, "Input = 5000000000, Output = 4294967296, Ratio = 0.858993\n"},
      {k4GiB + 6, 9, "Input = 4294967302, Output = 9, Ratio = 0.000000\n"},
      {1'000'000'000'000'000, 2'000'000'000'000'000,
       "Input = 1000000000000000, Output = 2000000000000000, Ratio = 2.000000\n"},
  };
  for (const auto& c : cases) {
    FakeRun fake({});
    fake.run.statistics = 1;
    fake.run.inputCount = c.input;
    fake.run.outputCount = c.output;
    BlockIo io = fake.blockIo();
    reportRun(io);
    EXPECT_EQ(fake.errors(), c.line);
  }
}

}  // namespace
}  // namespace kwendar
