/*
 * Builds a run on in-memory files, and chains two runs for a round trip, feeding the first one's
 * output to the second.
 */
#include "fake_run.h"

namespace kwendar {

namespace {

// Opens `file` with the given bytes and stamp on `dos`.
DosHandle openFile(FakeDosHandles& dos, const std::shared_ptr<FakeDosHandles::File>& file,
                   std::vector<std::uint8_t> bytes, FileStamp stamp) {
  file->bytes = std::move(bytes);
  file->stamp = stamp;
  return dos.open(file);
}

}  // namespace

// The input handle is set while input is being initialised. This needs dos, run and inputFile to
// be declared before input, since members are made in declaration order.
FakeRun::FakeRun(std::vector<std::uint8_t> bytes, FileStamp stamp)
    : input(dos, run.inputHandle = openFile(dos, inputFile, std::move(bytes), stamp)) {
  // Zeroed so that a stamp set by the run shows.
  outputFile->stamp = FileStamp{0, 0};
  run.outputHandle = dos.open(outputFile);
  memory->obtainBuffers();
}

void FakeRun::readAhead() {
  std::uint8_t start[kHeaderBytes];
  const std::int32_t got = input.read(start, kHeaderBytes);
  if (got > 0) input.pushBack(start, got);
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

}  // namespace kwendar
