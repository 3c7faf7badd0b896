// The whole decompression of a file image: any bytes give a clean status, and a run that
// succeeds closes its output and gives back its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_dos_handles.h"
#include "run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kwendar;
  FakeDosHandles dos;
  auto input = std::make_shared<FakeDosHandles::File>();
  input->bytes.assign(data, data + size);
  auto output = std::make_shared<FakeDosHandles::File>();
  std::vector<std::uint8_t> block(kBlockBufferBytes);
  std::vector<std::uint16_t> codeRing(kCodeRingSlots);
  std::vector<std::uint8_t> byteRing(kByteRingStorageBytes);
  RunState run;
  run.inputHandle = dos.open(input);
  run.outputHandle = dos.open(output);
  run.blockBuffer = block.data();
  run.codeRingStorage = codeRing.data();
  run.byteRingStorage = byteRing.data();
  run.statistics = 1;
  const std::int16_t status = decompressFile(run, dos);
  switch (status) {
    case 0:
      if (dos.isOpen(run.outputHandle)) std::abort();
      break;
    case StatusInputTooShort:
    case StatusNotCompressed:
    case StatusInvalidData:
      break;
    default:
      std::abort();
  }
  if (dos.blocksInUse() != 0) std::abort();
  return 0;
}
