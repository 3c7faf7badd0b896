// Arbitrary bytes as an HFE capture: decoding ends in a disk or a reason,
// and a disk's bad sectors lie inside it.
#include <cstddef>
#include <cstdint>

#include "capture_fuzzing.h"
#include "hfe_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvin::SectorGathering sectors;
  tarvin::readHfe({data, size}, sectors);
  tarvin::checkGatheredDisk(sectors);
  return 0;
}
