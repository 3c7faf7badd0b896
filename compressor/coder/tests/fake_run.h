// One compression or decompression run against the in-memory DOS handles: an input file,
// an output file, and the work buffers of RunState. Header-only, so that the fuzz targets
// build it with their own instrumentation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fake_dos_handles.h"
#include "run_state.h"

namespace kwendar::testing {

// 14 March 1986, 10:30:20.
inline constexpr FileStamp kMarch1986{0x53CA, 0x0C6E};

class FakeRun {
 public:
  explicit FakeRun(std::vector<std::uint8_t> input, FileStamp stamp = kMarch1986) {
    inputFile->bytes = std::move(input);
    inputFile->stamp = stamp;
    outputFile->stamp = FileStamp{0, 0};
    run.inputHandle = dos.open(inputFile);
    run.outputHandle = dos.open(outputFile);
    run.blockBuffer = block_.data();
    run.codeRingStorage = codeRing_.data();
    run.byteRingStorage = byteRing_.data();
  }

  // Reads up to 6 bytes ahead, as the command line does to choose the direction.
  void readAhead() {
    const std::int32_t got = dos.read(run.inputHandle, run.preReadBytes, kPreReadBytes);
    run.preReadCount = static_cast<std::int16_t>(got);
  }
  std::int16_t compress() { return compressFile(run, dos); }
  std::int16_t decompress() { return decompressFile(run, dos); }

  const std::vector<std::uint8_t>& output() const { return outputFile->bytes; }
  std::string errors() const { return dos.errorText(); }

  FakeDosHandles dos;
  RunState run;
  std::shared_ptr<FakeDosHandles::File> inputFile = std::make_shared<FakeDosHandles::File>();
  std::shared_ptr<FakeDosHandles::File> outputFile = std::make_shared<FakeDosHandles::File>();

 private:
  std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(kBlockBufferBytes);
  std::vector<std::uint16_t> codeRing_ = std::vector<std::uint16_t>(kCodeRingSlots);
  std::vector<std::uint8_t> byteRing_ = std::vector<std::uint8_t>(kByteRingStorageBytes);
};

// Compresses `input` and decompresses the result; the restored bytes, or a failure.
std::vector<std::uint8_t> roundTrip(const std::vector<std::uint8_t>& input);

}  // namespace kwendar::testing
