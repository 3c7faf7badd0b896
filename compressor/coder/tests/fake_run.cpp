#include "fake_run.h"

#include <gtest/gtest.h>

namespace kwendar::testing {

FakeRun::FakeRun(std::vector<std::uint8_t> input, FileStamp stamp) {
  inputFile->bytes = std::move(input);
  inputFile->stamp = stamp;
  outputFile->stamp = FileStamp{0, 0};
  run.inputHandle = dos.open(inputFile);
  run.outputHandle = dos.open(outputFile);
  run.blockBuffer = block_.data();
  run.codeRingStorage = codeRing_.data();
  run.byteRingStorage = byteRing_.data();
}

void FakeRun::readAhead() {
  const std::int32_t got = dos.read(run.inputHandle, run.preReadBytes, kPreReadBytes);
  run.preReadCount = static_cast<std::int16_t>(got);
}

std::vector<std::uint8_t> roundTrip(const std::vector<std::uint8_t>& input) {
  FakeRun packing(input);
  EXPECT_EQ(packing.compress(), 0);
  FakeRun unpacking(packing.output());
  EXPECT_EQ(unpacking.decompress(), 0);
  EXPECT_EQ(unpacking.outputFile->stamp.time, kMarch1986.time);
  EXPECT_EQ(unpacking.outputFile->stamp.date, kMarch1986.date);
  return unpacking.output();
}

}  // namespace kwendar::testing
