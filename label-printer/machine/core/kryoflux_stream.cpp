#include "kryoflux_stream.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tarvin {

namespace {

constexpr uint8_t kLastFlux2 = 0x07;
constexpr uint8_t kNop1 = 0x08;
constexpr uint8_t kNop2 = 0x09;
constexpr uint8_t kNop3 = 0x0A;
constexpr uint8_t kOverflow16 = 0x0B;
constexpr uint8_t kFlux3 = 0x0C;
constexpr uint8_t kOutOfBand = 0x0D;
constexpr uint8_t kEndOfFile = 0x0D;  // the out-of-band type that ends the stream
constexpr uint8_t kIndexBlock = 0x02;
constexpr size_t kIndexBlockSize = 12;
// The board samples at 18.432 MHz * 73 / 14 / 2.
constexpr double kSampleNanoseconds = 1e9 * 14 * 2 / (18'432'000.0 * 73);

}  // namespace

std::string readKryofluxStream(std::span<const uint8_t> stream, SectorGathering& sectors) {
  std::vector<uint32_t> intervals;
  std::vector<uint32_t> positions;  // of each interval's end in the flux bytes
  std::vector<uint32_t> indexes;    // the same of each index
  // A flux takes a byte at least.
  intervals.reserve(std::min(stream.size(), kMostTrackCells));
  positions.reserve(intervals.capacity());
  uint64_t carried = 0;
  size_t at = 0;
  size_t outOfBand = 0;  // bytes of out-of-band blocks so far, which positions do not count
  auto flux = [&](uint32_t ticks) {
    positions.push_back(static_cast<uint32_t>(at - outOfBand));
    const double nanoseconds = static_cast<double>(carried + ticks) * kSampleNanoseconds;
    carried = 0;
    intervals.push_back(static_cast<uint32_t>(
        std::min(nanoseconds, static_cast<double>(std::numeric_limits<uint32_t>::max()))));
  };
  while (at < stream.size() && intervals.size() < kMostTrackCells) {
    const uint8_t code = stream[at];
    const size_t left = stream.size() - at;
    if (code <= kLastFlux2) {
      if (left < 2) break;
      flux(static_cast<uint32_t>(code << 8 | stream[at + 1]));
      at += 2;
    } else if (code == kNop1 || code == kNop2 || code == kNop3) {
      at += code - kNop1 + 1u;
    } else if (code == kOverflow16) {
      carried += 0x10000;
      ++at;
    } else if (code == kFlux3) {
      if (left < 3) break;
      flux(static_cast<uint32_t>(stream[at + 1] << 8 | stream[at + 2]));
      at += 3;
    } else if (code == kOutOfBand) {
      if (left < 2 || stream[at + 1] == kEndOfFile) break;
      if (left < 4) break;
      const size_t size = static_cast<size_t>(stream[at + 2] | stream[at + 3] << 8);
      if (left - 4 < size) break;
      if (stream[at + 1] == kIndexBlock) {
        if (size != kIndexBlockSize) return "A KryoFlux stream holds a damaged index block.";
        indexes.push_back(static_cast<uint32_t>(stream[at + 4] | stream[at + 5] << 8 |
                                                stream[at + 6] << 16 |
                                                static_cast<uint32_t>(stream[at + 7]) << 24));
      }
      at += 4 + size;
      outOfBand += 4 + size;
    } else {
      flux(code);
      ++at;
    }
  }
  if (intervals.empty()) return "A KryoFlux stream holds no flux.";
  // The first revolution ends at the second index (the stream starts a
  // little before the first); it often holds the whole track.
  if (indexes.size() > 2) {
    const auto firstRevolution =
        std::lower_bound(positions.begin(), positions.end(), indexes[1]) - positions.begin();
    if (sectors.addWholeRevolution(
            std::span(intervals).first(static_cast<size_t>(firstRevolution)))) {
      return "";
    }
  }
  sectors.addFlux(intervals);
  return "";
}

}  // namespace tarvin
