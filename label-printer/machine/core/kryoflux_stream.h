// One KryoFlux stream file (trackNN.S.raw): the board's stream of flux
// intervals in sample-clock ticks, one to three bytes each, with overflow
// and no-operation codes, and out-of-band blocks (stream information,
// index, stream end, the board's own text, end of file) between them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "captured_disk.h"

namespace tarvin {

// The track of one stream file into `sectors`. An empty answer is success
// (a stream that ends early is read as far as it goes); otherwise why not.
std::string readKryofluxStream(std::span<const uint8_t> stream, SectorGathering& sectors);

}  // namespace tarvin
