// Any bytes compress and decompress back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_dos_handles.h"
#include "run_state.h"

namespace {

using namespace kwendar;

std::vector<std::uint8_t> runOnce(const std::vector<std::uint8_t>& in, bool compress) {
  FakeDosHandles dos;
  auto input = std::make_shared<FakeDosHandles::File>();
  input->bytes = in;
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
  const std::int16_t status = compress ? compressFile(run, dos) : decompressFile(run, dos);
  if (status != 0) std::abort();
  return output->bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> original(data, data + size);
  if (runOnce(runOnce(original, true), false) != original) std::abort();
  return 0;
}
