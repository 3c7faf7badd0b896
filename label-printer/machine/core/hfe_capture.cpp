#include "hfe_capture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "flux_cells.h"

namespace tarvin {

namespace {

constexpr const char* kVersion1 = "HXCPICFE";
constexpr const char* kVersion3 = "HXCHFEV3";
constexpr size_t kSignatureSize = 8;
constexpr size_t kHeaderSize = 26;
constexpr size_t kBlockSize = 512;
constexpr size_t kSideBytes = 256;  // of each block

// Version 3's opcodes, as sent: the top four bits set, which MFM cells
// cannot be (no two neighbouring transitions).
constexpr uint8_t kOpcodeMask = 0xF0;
constexpr uint8_t kSetBitRate = 0x2;
constexpr uint8_t kSkipBits = 0x3;
constexpr uint8_t kWeakByte = 0x4;

uint16_t word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint8_t sentOrder(uint8_t stored) {
  uint8_t sent = 0;
  for (int bit = 0; bit < 8; ++bit)
    sent = static_cast<uint8_t>(sent << 1 | ((stored >> bit) & 1));
  return sent;
}

// Version 3's stored bytes of one side into cells; each weak byte reads
// differently from the last.
void appendVersion3Cells(std::span<const uint8_t> stored, std::vector<uint8_t>& cells,
                         uint32_t& weak) {
  for (size_t at = 0; at < stored.size() && cells.size() + 8 <= kMostTrackCells; ++at) {
    const uint8_t sent = sentOrder(stored[at]);
    if ((sent & kOpcodeMask) != kOpcodeMask) {
      for (int bit = 7; bit >= 0; --bit)
        cells.push_back((sent >> bit) & 1);
      continue;
    }
    switch (sent & 0x0F) {
      case kSetBitRate:
        ++at;
        break;
      case kSkipBits:
        if (at + 2 < stored.size()) {
          const unsigned skipped = stored[at + 1] & 7;
          const uint8_t data = sentOrder(stored[at + 2]);
          for (int bit = 7 - static_cast<int>(skipped); bit >= 0; --bit) {
            cells.push_back((data >> bit) & 1);
          }
        }
        at += 2;
        break;
      case kWeakByte:
        weak = weak * 1103515245 + 12345;
        for (int bit = 0; bit < 8; ++bit)
          cells.push_back((weak >> (16 + bit)) & 1);
        break;
      default:  // no operation, the index, an opcode of no meaning here
        break;
    }
  }
}

}  // namespace

bool isHfe(std::span<const uint8_t> start) {
  return start.size() >= kSignatureSize &&
         (std::memcmp(start.data(), kVersion1, kSignatureSize) == 0 ||
          std::memcmp(start.data(), kVersion3, kSignatureSize) == 0);
}

std::string readHfe(std::span<const uint8_t> file, SectorGathering& sectors) {
  if (!isHfe(file) || file.size() < kHeaderSize) return "The HFE header is not complete.";
  const bool version3 = std::memcmp(file.data(), kVersion3, kSignatureSize) == 0;
  const unsigned tracks = file[9];
  const unsigned sides = file[10];
  const size_t table = size_t{word(file, 18)} * kBlockSize;
  if (sides < 1 || sides > 2) return "The HFE file has no valid number of sides.";
  if (table > file.size()) return "The HFE file ends before its track table.";
  std::vector<uint8_t> stored;
  std::vector<uint8_t> cells;
  uint32_t weak = 1;
  // Tracks may point at the same blocks: no more bytes are read than the
  // file holds, so that a small file cannot make endless work.
  size_t budget = file.size();
  for (unsigned track = 0; track < tracks; ++track) {
    const size_t entry = table + size_t{track} * 4;
    if (entry + 4 > file.size()) break;
    const size_t start = size_t{word(file, entry)} * kBlockSize;
    const size_t sideLength = word(file, entry + 2) / 2;
    for (unsigned side = 0; side < sides; ++side) {
      stored.clear();
      for (size_t done = 0; done < sideLength; done += kSideBytes) {
        const size_t at = start + done * 2 + side * kSideBytes;
        if (at >= file.size()) break;
        const size_t length = std::min({kSideBytes, sideLength - done, file.size() - at, budget});
        budget -= length;
        stored.insert(stored.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                      file.begin() + static_cast<std::ptrdiff_t>(at + length));
      }
      cells.clear();
      if (version3) {
        appendVersion3Cells(stored, cells, weak);
      } else {
        appendByteCells(stored, kMostTrackCells, cells);
      }
      sectors.addCells(cells);
    }
  }
  return "";
}

}  // namespace tarvin
