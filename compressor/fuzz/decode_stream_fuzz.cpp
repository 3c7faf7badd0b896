// The decoder core on any code stream: it ends with 0 or StatusInvalidData, never reads or
// writes outside its tables and rings, and never loops without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ring_feeders.h"
#include "run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kwendar;
  if (size < 1) return 0;
  // The first byte picks the ring sizes, so that wrapping and draining are reached.
  const RingSizes rings{
      data[0] & 1 ? std::int16_t{2047} : static_cast<std::int16_t>(1 + data[0] % 61),
      data[0] & 2 ? std::int16_t{1023} : static_cast<std::int16_t>(1 + data[0] % 7)};
  // Then two bytes make a code, low byte first; 13 bits, so codes beyond 4095 come too.
  std::vector<std::uint16_t> codes;
  for (std::size_t at = 1; at + 2 <= size; at += 2)
    codes.push_back(static_cast<std::uint16_t>((data[at] | data[at + 1] << 8) & 0x1FFF));
  CoderTables tables;
  const DecodeResult result = decodeCodes(codes, tables, rings, DecodedBytes::Count);
  if (result.status != 0 && result.status != StatusInvalidData) std::abort();
  if (result.status == 0 && !result.ended) std::abort();
  return 0;
}
