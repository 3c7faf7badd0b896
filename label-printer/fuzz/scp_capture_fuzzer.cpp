// Arbitrary bytes as an SCP capture: decoding ends in a disk or a reason,
// and a disk's bad sectors lie inside it.
#include <cstddef>
#include <cstdint>

#include "capture_fuzzing.h"
#include "scp_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvin::SectorGathering sectors;
  tarvin::readScp({data, size}, sectors);
  tarvin::checkGatheredDisk(sectors);
  return 0;
}
