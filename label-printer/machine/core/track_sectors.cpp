#include "track_sectors.h"

#include <array>

#include "crc16_ccitt.h"

namespace tarvin {

namespace {

constexpr uint8_t kIdMark = 0xFE;
constexpr uint8_t kDataMark = 0xFB;
constexpr uint8_t kDeletedDataMark = 0xF8;
constexpr uint8_t kMarkClock = 0xC7;  // FM's clock bits under an address mark

// Three A1 bytes written with the clock between their bits 4 and 5 missing.
constexpr uint64_t kMfmSyncs = 0x448944894489;
constexpr uint64_t kMfmSyncMask = 0xFFFFFFFFFFFF;

// An FM byte with its clock bits, each cell doubled: clock, empty, data, empty.
constexpr uint32_t fmCells(uint8_t data, uint8_t clock) {
  uint32_t cells = 0;
  for (int bit = 7; bit >= 0; --bit) {
    cells = (cells << 4) | (((clock >> bit) & 1u) << 3) | (((data >> bit) & 1u) << 1);
  }
  return cells;
}

constexpr uint32_t kFmIdMark = fmCells(kIdMark, kMarkClock);
constexpr uint32_t kFmDataMark = fmCells(kDataMark, kMarkClock);
constexpr uint32_t kFmDeletedDataMark = fmCells(kDeletedDataMark, kMarkClock);

// The longest way from an ID field's end to its data mark, in bytes: the gap
// and sync a controller writes between them, with room to spare.
constexpr size_t kLongestIdGap = 64;

// How the bytes after a mark lie in the cells.
struct Encoding {
  size_t cellsPerByte;
  size_t firstDataCell;  // of a byte's cells, the one with its top bit
  size_t dataStride;
  std::span<const uint8_t> crcStart;  // the bytes before the mark the CRC covers
};

constexpr std::array<uint8_t, 3> kMfmSyncBytes{0xA1, 0xA1, 0xA1};
constexpr Encoding kMfm{16, 1, 2, kMfmSyncBytes};
constexpr Encoding kFm{32, 2, 4, {}};

// `count` bytes from the cell at `at`; false when the cells end first.
bool readBytes(std::span<const uint8_t> cells, size_t at, size_t count, const Encoding& encoding,
               std::vector<uint8_t>& bytes) {
  if (at > cells.size() || count > (cells.size() - at) / encoding.cellsPerByte) return false;
  bytes.resize(count);
  const uint8_t* cell = cells.data() + at + encoding.firstDataCell;
  for (uint8_t& byte : bytes) {
    unsigned value = 0;
    for (int bit = 0; bit < 8; ++bit)
      value = (value << 1) | (cell[bit * encoding.dataStride] & 1);
    byte = static_cast<uint8_t>(value);
    cell += encoding.cellsPerByte;
  }
  return true;
}

bool fieldIntact(const Encoding& encoding, uint8_t mark, std::span<const uint8_t> field) {
  uint16_t crc = crc16Ccitt(encoding.crcStart);
  crc = crc16Ccitt(std::span(&mark, 1), crc);
  return crc16Ccitt(field, crc) == 0;
}

class TrackReader {
 public:
  TrackReader(std::span<const uint8_t> cells, std::vector<SectorReading>& readings)
      : cells_(cells), readings_(readings) {}

  void run() {
    uint64_t recent = 0;
    for (size_t at = 0; at < cells_.size(); ++at) {
      recent = (recent << 1) | (cells_[at] & 1);
      size_t next = 0;
      if ((recent & kMfmSyncMask) == kMfmSyncs) {
        next = markField(at + 1, kMfm);
      } else {
        const auto last = static_cast<uint32_t>(recent);
        if (last == kFmIdMark) next = idField(at + 1, kIdMark, kFm);
        if (last == kFmDataMark) next = dataField(at + 1, kDataMark, kFm);
        if (last == kFmDeletedDataMark) next = dataField(at + 1, kDeletedDataMark, kFm);
      }
      if (next > at + 1) {
        at = next - 1;
        recent = 0;
      }
    }
  }

 private:
  // Each field reader returns the cell after what it read, or 0 to go on
  // looking from the mark.
  size_t markField(size_t at, const Encoding& encoding) {
    if (!readBytes(cells_, at, 1, encoding, bytes_)) return 0;
    const uint8_t mark = bytes_[0];
    at += encoding.cellsPerByte;
    if (mark == kIdMark) return idField(at, mark, encoding);
    if (mark == kDataMark || mark == kDeletedDataMark) return dataField(at, mark, encoding);
    return 0;
  }

  size_t idField(size_t at, uint8_t mark, const Encoding& encoding) {
    if (!readBytes(cells_, at, 6, encoding, bytes_)) return 0;
    if (!fieldIntact(encoding, mark, bytes_) || bytes_[3] > kLargestSizeCode) return 0;
    pending_ = SectorReading{bytes_[0], bytes_[1], bytes_[2], bytes_[3], false, {}};
    pendingEnd_ = at + 6 * encoding.cellsPerByte;
    hasPending_ = true;
    return pendingEnd_;
  }

  size_t dataField(size_t at, uint8_t mark, const Encoding& encoding) {
    // A data field belongs to the ID just before it; one with no ID is
    // nobody's sector.
    if (!hasPending_ || at < pendingEnd_ ||
        at - pendingEnd_ > kLongestIdGap * encoding.cellsPerByte) {
      return 0;
    }
    hasPending_ = false;
    const size_t size = size_t{128} << pending_.sizeCode;
    if (!readBytes(cells_, at, size + 2, encoding, bytes_)) return 0;
    pending_.dataGood = fieldIntact(encoding, mark, bytes_);
    pending_.data.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size));
    readings_.push_back(std::move(pending_));
    return at + (size + 2) * encoding.cellsPerByte;
  }

  std::span<const uint8_t> cells_;
  std::vector<SectorReading>& readings_;
  std::vector<uint8_t> bytes_;
  SectorReading pending_;
  size_t pendingEnd_ = 0;
  bool hasPending_ = false;
};

}  // namespace

void findSectors(std::span<const uint8_t> cells, std::vector<SectorReading>& readings) {
  TrackReader(cells, readings).run();
}

}  // namespace tarvin
