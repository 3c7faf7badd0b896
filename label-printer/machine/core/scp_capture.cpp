#include "scp_capture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace tarvin {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kTrackCount = 168;
constexpr size_t kExtendedTable = 0x80;  // where the offsets are in extended mode
constexpr uint8_t kExtendedMode = 0x40;
constexpr size_t kRevolutionEntry = 12;
constexpr uint64_t kTickNanoseconds = 25;

uint32_t doubleWord(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The intervals of revolutions `first` to `end` of the track at `start`,
// appended to `intervals`; at most `budget` entries of the file are read.
void appendRevolutions(std::span<const uint8_t> file, size_t start, unsigned first, unsigned end,
                       size_t entryBytes, uint64_t tick, size_t& budget,
                       std::vector<uint32_t>& intervals) {
  const unsigned cellWidth = static_cast<unsigned>(entryBytes * 8);
  for (unsigned revolution = first; revolution < end; ++revolution) {
    const size_t at = start + 4 + revolution * kRevolutionEntry;
    if (at + kRevolutionEntry > file.size()) return;
    const uint64_t length = doubleWord(file, at + 4);
    const uint64_t data = start + uint64_t{doubleWord(file, at + 8)};
    if (data >= file.size()) continue;
    const uint64_t stop = std::min<uint64_t>(data + length * entryBytes, file.size());
    uint64_t carried = 0;
    for (uint64_t byte = data;
         byte + entryBytes <= stop && intervals.size() < kMostTrackCells && budget > 0;
         byte += entryBytes, --budget) {
      const uint32_t ticks =
          entryBytes == 2 ? static_cast<uint32_t>(file[byte] << 8 | file[byte + 1]) : file[byte];
      if (ticks == 0) {
        carried += uint64_t{1} << cellWidth;
        continue;
      }
      const uint64_t nanoseconds = (carried + ticks) * tick;
      carried = 0;
      intervals.push_back(static_cast<uint32_t>(
          std::min<uint64_t>(nanoseconds, std::numeric_limits<uint32_t>::max())));
    }
  }
}

}  // namespace

bool isScp(std::span<const uint8_t> start) {
  return start.size() >= 3 && std::memcmp(start.data(), "SCP", 3) == 0;
}

std::string readScp(std::span<const uint8_t> file, SectorGathering& sectors) {
  if (!isScp(file) || file.size() < kHeaderSize) return "The SCP header is not complete.";
  const unsigned revolutions = file[5];
  const unsigned cellWidth = file[9] == 0 ? 16 : file[9];
  if (cellWidth != 8 && cellWidth != 16) return "The SCP file's flux width is not 8 or 16 bits.";
  const size_t entryBytes = cellWidth / 8;
  const uint64_t tick = kTickNanoseconds * (file[11] + 1u);
  const size_t table = (file[8] & kExtendedMode) != 0 ? kExtendedTable : kHeaderSize;
  std::vector<uint32_t> intervals;
  // Revolutions may point at the same bytes: no more intervals are read
  // than the file holds, so that a small file cannot make endless work.
  size_t budget = file.size() / entryBytes;
  for (size_t track = 0; track < kTrackCount; ++track) {
    const size_t entry = table + track * 4;
    if (entry + 4 > file.size()) break;
    const size_t start = doubleWord(file, entry);
    if (start == 0 || start > file.size() || file.size() - start < 4 ||
        std::memcmp(file.data() + start, "TRK", 3) != 0) {
      continue;
    }
    // The first revolution often holds the whole track; the others are
    // read when it does not.
    intervals.clear();
    appendRevolutions(file, start, 0, 1, entryBytes, tick, budget, intervals);
    if (revolutions > 1 && sectors.addWholeRevolution(intervals)) continue;
    appendRevolutions(file, start, 1, revolutions, entryBytes, tick, budget, intervals);
    sectors.addFlux(intervals);
  }
  return "";
}

}  // namespace tarvin
