// The whole decompression of a file image: any bytes give a clean status, and a run that
// succeeds closes its output and gives back its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kwendar;
  testing::FakeRun fake(std::vector<std::uint8_t>(data, data + size));
  fake.run.statistics = 1;
  const std::int16_t status = fake.decompress();
  switch (status) {
    case 0:
      if (fake.dos.isOpen(fake.run.outputHandle)) std::abort();
      break;
    case StatusInputTooShort:
    case StatusNotCompressed:
    case StatusInvalidData:
      break;
    default:
      std::abort();
  }
  if (fake.dos.blocksInUse() != 0) std::abort();
  return 0;
}
