#include "fake_run.h"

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

RoundTrip roundTrip(const std::vector<std::uint8_t>& input) {
  RoundTrip trip;
  FakeRun packing(input);
  trip.compressStatus = packing.compress();
  if (trip.compressStatus != 0) return trip;
  FakeRun unpacking(packing.output());
  trip.decompressStatus = unpacking.decompress();
  trip.restored = unpacking.output();
  trip.restoredStamp = unpacking.outputFile->stamp;
  return trip;
}

}  // namespace kwendar::testing
