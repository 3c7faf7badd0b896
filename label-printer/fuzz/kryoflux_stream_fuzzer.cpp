// Arbitrary bytes as a KryoFlux stream file: decoding ends in a disk or a reason,
// and a disk's bad sectors lie inside it.
#include <cstddef>
#include <cstdint>

#include "capture_fuzzing.h"
#include "kryoflux_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvin::SectorGathering sectors;
  tarvin::readKryofluxStream({data, size}, sectors);
  tarvin::checkGatheredDisk(sectors);
  return 0;
}
