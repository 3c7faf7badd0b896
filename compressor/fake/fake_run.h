// One compression or decompression run against the in-memory DOS handles: an input file,
// an output file, and the run's work memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "block_io.h"
#include "compress_file.h"
#include "decompress_file.h"
#include "fake_dos_handles.h"
#include "file_stamp.h"
#include "run_input.h"
#include "run_memory.h"
#include "run_state.h"

namespace kwendar {

// 14 March 1986, 10:30:20.
inline constexpr FileStamp kMarch1986{0x53CA, 0x0C6E};

class FakeRun {
 public:
  explicit FakeRun(std::vector<std::uint8_t> input, FileStamp stamp = kMarch1986);
  FakeRun(const FakeRun&) = delete;
  FakeRun& operator=(const FakeRun&) = delete;

  // Reads up to 6 bytes ahead and pushes them back, as the command line does to choose the
  // direction.
  void readAhead();
  std::int16_t compress() { return compressFile(run, *memory, input, dos); }
  std::int16_t decompress() { return decompressFile(run, *memory, input, dos); }
  // The block layer over this run.
  BlockIo blockIo() { return BlockIo(run, dos, input, memory->blockBuffer()); }
  // Gives back the run's work memory, as the command line does when the run ends.
  void endRun() { memory.reset(); }

  const std::vector<std::uint8_t>& output() const { return outputFile->bytes; }
  std::string errors() const { return dos.errorText(); }

  FakeDosHandles dos;
  RunState run;
  std::shared_ptr<FakeDosHandles::File> inputFile = std::make_shared<FakeDosHandles::File>();
  std::shared_ptr<FakeDosHandles::File> outputFile = std::make_shared<FakeDosHandles::File>();
  RunInput input;
  // Its buffers obtained; the coder tables are left to the run.
  std::unique_ptr<RunMemory> memory = std::make_unique<RunMemory>(dos);
};

struct RoundTrip {
  std::int16_t compressStatus = 0;
  std::int16_t decompressStatus = -1;  // -1: not run, the compression failed
  std::vector<std::uint8_t> restored;
  FileStamp restoredStamp;  // the stamp the restored file was given
};

// Compresses `input` stamped kMarch1986 and restores the result, each in a run of its own.
RoundTrip roundTrip(const std::vector<std::uint8_t>& input);

}  // namespace kwendar
