#include "flux_cells.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvin {

namespace {

constexpr uint32_t kBinNanoseconds = 50;
constexpr size_t kBins = 400;  // intervals up to 20 microseconds: FM on a slow drive
// How far the loop corrects its phase and its period at each transition,
// and how far the period may stray from the one it started with.
constexpr double kPhaseGain = 0.65;
constexpr double kPeriodGain = 0.04;
constexpr double kPeriodRange = 0.15;
// A longer stretch without transitions holds no data: it is not spelt out.
constexpr long kLongestRun = 32;

}  // namespace

double cellNanoseconds(std::span<const uint32_t> intervals) {
  std::array<size_t, kBins> counts{};
  size_t counted = 0;
  for (uint32_t interval : intervals) {
    const size_t bin = interval / kBinNanoseconds;
    if (bin < kBins) {
      ++counts[bin];
      ++counted;
    }
  }
  // Stray transitions are rare; the shortest interval a track is written
  // with comes up in every gap.
  const size_t common = std::max<size_t>(counted / 50, 8);
  size_t peak = 0;
  while (peak < kBins && counts[peak] < common)
    ++peak;
  if (peak == kBins) return 0;
  while (peak + 1 < kBins && counts[peak + 1] > counts[peak])
    ++peak;
  const double centre = (peak + 0.5) * kBinNanoseconds;
  double sum = 0;
  size_t near = 0;
  for (uint32_t interval : intervals) {
    if (interval > centre * 0.8 && interval < centre * 1.25) {
      sum += interval;
      ++near;
    }
  }
  return near == 0 ? 0 : sum / static_cast<double>(near) / 2;
}

void appendCells(std::span<const uint32_t> intervals, double cell, size_t limit,
                 std::vector<uint8_t>& cells) {
  if (!(cell > 0)) return;
  const double shortest = cell * (1 - kPeriodRange);
  const double longest = cell * (1 + kPeriodRange);
  double period = cell;
  double phase = 0;
  // Cells are written in place, in room made ahead: most intervals are two
  // to four cells long.
  size_t used = cells.size();
  cells.resize(std::min(limit, used + intervals.size() * 4 + kLongestRun));
  for (uint32_t interval : intervals) {
    const double time = interval + phase;
    const long count = std::clamp(static_cast<long>(time / period + 0.5), 1L, kLongestRun);
    if (cells.size() - used < static_cast<size_t>(count)) {
      if (cells.size() == limit) break;
      cells.resize(std::min(limit, cells.size() * 2));
      if (cells.size() - used < static_cast<size_t>(count)) break;
    }
    std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(used), count - 1, 0);
    used += static_cast<size_t>(count);
    cells[used - 1] = 1;
    const double error = std::clamp(time - static_cast<double>(count) * period, -period, period);
    period =
        std::clamp(period + kPeriodGain * error / static_cast<double>(count), shortest, longest);
    phase = error * (1 - kPhaseGain);
  }
  cells.resize(used);
}

void appendByteCells(std::span<const uint8_t> bytes, size_t limit, std::vector<uint8_t>& cells) {
  for (uint8_t byte : bytes) {
    if (cells.size() + 8 > limit) return;
    for (int bit = 0; bit < 8; ++bit)
      cells.push_back((byte >> bit) & 1);
  }
}

}  // namespace tarvin
