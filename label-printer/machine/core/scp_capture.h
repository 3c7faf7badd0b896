// SCP flux images: a header, a table of track offsets, and for each track
// its revolutions, each a run of big-endian flux intervals in ticks of
// 25 nanoseconds (times the header's resolution), a zero carrying 65536
// ticks on to the next. All revolutions of a track are read as one run.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "captured_disk.h"

namespace tarvin {

bool isScp(std::span<const uint8_t> start);

// Every track of `file` into `sectors`. An empty answer is success (a
// track the file ends inside is read as far as it goes); otherwise why not.
std::string readScp(std::span<const uint8_t> file, SectorGathering& sectors);

}  // namespace tarvin
