// Any bytes compress and decompress back to themselves, with their time stamp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kwendar;
  const std::vector<std::uint8_t> original(data, data + size);
  const RoundTrip trip = roundTrip(original);
  if (trip.compressStatus != 0 || trip.decompressStatus != 0 || trip.restored != original ||
      trip.restoredStamp.time != kMarch1986.time || trip.restoredStamp.date != kMarch1986.date) {
    std::abort();
  }
  return 0;
}
