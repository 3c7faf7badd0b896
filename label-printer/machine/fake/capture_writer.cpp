/*
 * Turns a sector image into synthetic captures of a diskette in three file forms, with chosen
 * sectors damaged. trackCells lays out one revolution of one track as bitcells through CellWriter.
 * hfeCapture packs those cells into bits as they are, while scpCapture and kryofluxCapture first
 * pass them through fluxOfCells, which turns them into jittered times between flux changes.
 * Nothing is kept between calls and the seeds count up from 1, so equal arguments give equal
 * bytes.
 */
#include "capture_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "crc16_ccitt.h"

namespace tarvin {

namespace {

constexpr size_t kSectorSize = 512;
constexpr uint8_t kSizeCode = 2;

// Gathers bitcells, one per element of `cells`. last_ carries the previous data bit from byte to
// byte, because an MFM clock bit depends on it; MFM cells pushed past byte() must set it
// themselves, as mark() does.
class CellWriter {
 public:
  explicit CellWriter(Recording recording) : recording_(recording) {}

  // A byte with its clock bits as the controller writes them.
  void byte(uint8_t data) {
    if (recording_ == Recording::Fm) {
      fmByte(data, 0xFF);
      return;
    }
    for (int bit = 7; bit >= 0; --bit) {
      const int value = (data >> bit) & 1;
      // A clock is 1 only between two zero data bits: after a 1, the byte 0x00 gives 0,0 and then
      // 1,0 seven times, while 0xFF has no clocks.
      cells.push_back(value == 0 && last_ == 0 ? 1 : 0);
      cells.push_back(static_cast<uint8_t>(value));
      last_ = value;
    }
  }
  void bytes(uint8_t data, int count) {
    for (int i = 0; i < count; ++i)
      byte(data);
  }
  void bytes(std::span<const uint8_t> data) {
    for (uint8_t value : data)
      byte(value);
  }
  // An address mark: MFM's three A1s with a missing clock and the mark;
  // FM's mark with its own clock.
  void mark(uint8_t mark) {
    if (recording_ == Recording::Fm) {
      fmByte(mark, 0xC7);
      return;
    }
    // The cells are pushed raw, since byte() would put the missing clock back and findSectors
    // would then see no sync.
    for (int i = 0; i < 3; ++i) {
      for (int bit = 15; bit >= 0; --bit)
        cells.push_back((0x4489 >> bit) & 1);
    }
    last_ = 1;
    byte(mark);
  }

  std::vector<uint8_t> cells;

 private:
  // Each bit takes four cells, so a byte takes 32. Ordinary bytes have every clock (0xFF); a
  // mark's 0xC7 drops three, which no ordinary byte can imitate.
  void fmByte(uint8_t data, uint8_t clock) {
    for (int bit = 7; bit >= 0; --bit) {
      cells.insert(cells.end(), {static_cast<uint8_t>((clock >> bit) & 1), 0,
                                 static_cast<uint8_t>((data >> bit) & 1), 0});
    }
  }

  Recording recording_;
  int last_ = 0;
};

// The first entry that matches wins. A negative revolution damages the sector in all of them; a
// number spoils that one alone, so another revolution can still hold the sector intact.
const SectorDamage* damageOf(std::span<const SectorDamage> damages, int cylinder, int head,
                             int sector, int revolution) {
  for (const SectorDamage& damage : damages) {
    if (damage.cylinder == cylinder && damage.head == head && damage.sector == sector &&
        (damage.revolution < 0 || damage.revolution == revolution)) {
      return &damage;
    }
  }
  return nullptr;
}

// Overwrites `bytes` bytes, low byte first, in room that must already exist: 0x1234 as two bytes
// becomes 34 12.
void putWord(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void appendWord(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

int physicalTracks(const DiskLayout& layout) {
  return layout.cylinders * layout.step;
}

}  // namespace

// At 200 ms and 2000 ns a revolution has 100000 cells, or 6250 MFM bytes. Sectors are copied from
// `image` without a bounds check, so it must hold every sector the layout describes.
std::vector<uint8_t> trackCells(std::span<const uint8_t> image, const DiskLayout& layout, int track,
                                int head, int revolution, std::span<const SectorDamage> damages) {
  const bool fm = layout.recording == Recording::Fm;
  const size_t cellsPerByte = fm ? 32 : 16;
  const auto trackCells =
      static_cast<size_t>(layout.revolutionMilliseconds * 1e6 / layout.cellNanoseconds);
  const uint8_t gapByte = fm ? 0xFF : 0x4E;
  const int syncBytes = fm ? 6 : 12;
  CellWriter out(layout.recording);
  out.bytes(gapByte, fm ? 40 : 80);
  // With a step of 2, tracks 0, 2 and 4 hold cylinders 0, 1 and 2, and the odd tracks between them
  // get gap bytes alone.
  if (track % layout.step == 0) {
    const int cylinder = track / layout.step;
    out.bytes(0x00, syncBytes);
    out.mark(0xFC);
    out.bytes(gapByte, fm ? 26 : 50);
    // The gap between sectors: the standard one where the track has room
    // for it, less where it has not.
    const int perSector = fm ? 6 + 7 + 11 + 6 + 1 + 514 : 12 + 10 + 22 + 12 + 4 + 514;
    // The bytes set aside cover what precedes the first sector: 80 + 12 + 4 + 50 = 146 in MFM, 40
    // + 6 + 1 + 26 = 73 in FM.
    const int room = static_cast<int>(trackCells / cellsPerByte) - (fm ? 80 : 160);
    // For 6250 MFM bytes and 9 sectors, 6090 / 9 - 574 leaves 102, cut to 84; with 10 sectors it
    // leaves 35. The gap stays at 8 even where the sectors then outgrow the revolution.
    const int gap3 = std::clamp(room / layout.sectors - perSector, 8, fm ? 27 : 84);
    const std::vector<uint8_t> syncs =
        fm ? std::vector<uint8_t>{} : std::vector<uint8_t>{0xA1, 0xA1, 0xA1};
    for (int sector = 1; sector <= layout.sectors; ++sector) {
      const SectorDamage* damage = damageOf(damages, cylinder, head, sector, revolution);
      const std::vector<uint8_t> id{static_cast<uint8_t>(cylinder), static_cast<uint8_t>(head),
                                    static_cast<uint8_t>(sector), kSizeCode};
      const uint8_t idMark = 0xFE;
      // The CRC runs over the syncs and the mark as well as the field, just as fieldIntact checks
      // it. It is written high byte first, so that a check over field and CRC together ends at 0.
      uint16_t crc = crc16Ccitt(syncs);
      crc = crc16Ccitt(std::span(&idMark, 1), crc);
      crc = crc16Ccitt(id, crc);
      out.bytes(0x00, syncBytes);
      // Zeros take the place of the syncs and the mark at the same length, so nothing after them
      // shifts. The ID bytes still follow, but with no mark to lead a reader to them.
      if (damage != nullptr && damage->damage == Damage::MissingId) {
        out.bytes(0x00, static_cast<int>(syncs.size()) + 1);
      } else {
        out.mark(idMark);
      }
      out.bytes(id);
      out.byte(static_cast<uint8_t>(crc >> 8));
      out.byte(static_cast<uint8_t>(crc));
      out.bytes(gapByte, fm ? 11 : 22);
      out.bytes(0x00, syncBytes);
      // Sectors lie by cylinder, then head, then number from 1: with 2 heads and 9 sectors,
      // cylinder 1, head 0, sector 1 starts at 18 * 512 = 9216.
      const size_t first =
          ((static_cast<size_t>(cylinder) * layout.heads + head) * layout.sectors + sector - 1) *
          kSectorSize;
      std::vector<uint8_t> data(image.begin() + static_cast<std::ptrdiff_t>(first),
                                image.begin() + static_cast<std::ptrdiff_t>(first + kSectorSize));
      const uint8_t dataMark = 0xFB;
      crc = crc16Ccitt(syncs);
      crc = crc16Ccitt(std::span(&dataMark, 1), crc);
      crc = crc16Ccitt(data, crc);
      // The bit is flipped after the CRC was taken, so the sector is still found but its data
      // fails the check.
      if (damage != nullptr && damage->damage == Damage::DataCrc) data[100] ^= 0x10;
      out.mark(dataMark);
      out.bytes(data);
      out.byte(static_cast<uint8_t>(crc >> 8));
      out.byte(static_cast<uint8_t>(crc));
      out.bytes(gapByte, gap3);
    }
  }
  while (out.cells.size() + cellsPerByte <= trackCells)
    out.byte(gapByte);
  return out.cells;
}

// Gives the nanoseconds from each 1 cell to the next, the first counted from the start of `cells`.
// Time after the last 1 is not returned.
std::vector<uint32_t> fluxOfCells(std::span<const uint8_t> cells, const DiskLayout& layout,
                                  uint32_t seed) {
  // A small generator of its own: the standard ones cost more than the
  // rest of the writing.
  uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  // The state must not be 0, which shifts and xors would never leave; the + 1 sees to that for
  // seed 0. The top 53 bits become a fraction from 0 up to 1, spread to plus or minus
  // jitterNanoseconds.
  auto jitter = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return (static_cast<double>(state >> 11) / static_cast<double>(uint64_t{1} << 53) * 2 - 1) *
           layout.jitterNanoseconds;
  };
  const double revolution = layout.revolutionMilliseconds * 1e6;
  std::vector<uint32_t> intervals;
  double time = 0;
  double last = 0;
  double cell = layout.cellNanoseconds;
  for (size_t at = 0; at < cells.size(); ++at) {
    // The speed changes slowly: once every 256 cells is close enough.
    if (at % 256 == 0) {
      cell = layout.cellNanoseconds /
             (1 + layout.speedDrift * std::sin(2 * std::numbers::pi * time / revolution));
    }
    time += cell;
    if (cells[at] == 0) continue;
    const double when = time + jitter();
    // `time` itself stays free of jitter, so the shifts do not add up along the track. The floor
    // of 1 matters when jitter puts a change before the last one, as a negative double must not be
    // converted to unsigned.
    intervals.push_back(static_cast<uint32_t>(std::max(when - last, 1.0)));
    last = when;
  }
  return intervals;
}

std::vector<uint8_t> hfeCapture(std::span<const uint8_t> image, const DiskLayout& layout,
                                std::span<const SectorDamage> damages) {
  constexpr size_t kBlock = 512;
  const int tracks = physicalTracks(layout);
  std::vector<uint8_t> file(kBlock * 2, 0xFF);
  std::copy_n("HXCPICFE", 8, file.begin());
  file[8] = 0;
  file[9] = static_cast<uint8_t>(tracks);
  file[10] = static_cast<uint8_t>(layout.heads);
  file[11] = layout.recording == Recording::Fm ? 2 : 0;
  // A cell of 2000 ns gives 250 here, and a revolution of 200 ms gives 300 in the next field.
  putWord(file, 12, static_cast<uint32_t>(std::lround(500'000 / layout.cellNanoseconds)), 2);
  putWord(file, 14, static_cast<uint32_t>(std::lround(60'000 / layout.revolutionMilliseconds)), 2);
  file[16] = 7;             // a generic drive
  putWord(file, 18, 1, 2);  // the track table is in block 1
  file[20] = 0;
  for (int track = 0; track < tracks; ++track) {
    std::vector<std::vector<uint8_t>> sides;
    // Both sides are always written; a one-headed layout repeats head 0 on the second. The form
    // holds one revolution, so damage limited to a later one does not show.
    for (int head = 0; head < 2; ++head) {
      const std::vector<uint8_t> cells =
          trackCells(image, layout, track, std::min(head, layout.heads - 1), 0, damages);
      std::vector<uint8_t> bytes((cells.size() + 7) / 8, 0);
      // The earliest cell goes into the lowest bit of its byte.
      for (size_t i = 0; i < cells.size(); ++i)
        bytes[i / 8] |= static_cast<uint8_t>(cells[i] << (i % 8));
      sides.push_back(std::move(bytes));
    }
    // One length serves both sides, because neither the head nor any damage changes how many cells
    // trackCells returns.
    const size_t sideLength = sides[0].size();
    const size_t start = file.size();
    putWord(file, kBlock + static_cast<size_t>(track) * 4, static_cast<uint32_t>(start / kBlock),
            2);
    putWord(file, kBlock + static_cast<size_t>(track) * 4 + 2,
            static_cast<uint32_t>(sideLength * 2), 2);
    const size_t blocks = (sideLength * 2 + kBlock - 1) / kBlock;
    file.resize(start + blocks * kBlock, 0);
    for (size_t at = 0; at < sideLength; ++at) {
      for (int side = 0; side < 2; ++side) {
        // Each block holds 256 bytes of side 0, then 256 of side 1: byte 300 of side 1 lands at
        // 512 + 256 + 44 = 812 from the track's start.
        file[start + (at / 256) * kBlock + static_cast<size_t>(side) * 256 + at % 256] =
            sides[static_cast<size_t>(side)][at];
      }
    }
  }
  return file;
}

std::vector<uint8_t> scpCapture(std::span<const uint8_t> image, const DiskLayout& layout,
                                std::span<const SectorDamage> damages) {
  constexpr size_t kTable = 16;
  constexpr double kTick = 25;
  std::vector<uint8_t> file(kTable + 168 * 4, 0);
  std::copy_n("SCP", 3, file.begin());
  file[3] = 0x19;
  file[4] = 0x40;
  file[5] = static_cast<uint8_t>(layout.revolutions);
  file[6] = 0;
  file[7] = static_cast<uint8_t>(physicalTracks(layout) * 2 - 1);
  // Numbers count two sides to a track whatever layout.heads says, so 80 tracks end at 159. With
  // one head the odd table entries stay 0.
  file[8] = 0x01 | (layout.revolutionMilliseconds < 180 ? 0x04 : 0);
  // A revolution of 166.7 ms (360 rpm) sets the second bit; one of 200 ms (300 rpm) does not.
  uint32_t seed = 1;
  for (int track = 0; track < physicalTracks(layout); ++track) {
    for (int head = 0; head < layout.heads; ++head) {
      const size_t number = static_cast<size_t>(track) * 2 + static_cast<size_t>(head);
      const size_t start = file.size();
      putWord(file, kTable + number * 4, static_cast<uint32_t>(start), 4);
      file.insert(file.end(), {'T', 'R', 'K', static_cast<uint8_t>(number)});
      // Room for every revolution's three words comes before any flux data; they are filled in
      // below, once the length and place of that data are known.
      file.resize(file.size() + 12 * static_cast<size_t>(layout.revolutions), 0);
      for (int revolution = 0; revolution < layout.revolutions; ++revolution) {
        // Each revolution takes a new seed, so repeated readings of one track differ in their
        // jitter.
        const std::vector<uint32_t> intervals = fluxOfCells(
            trackCells(image, layout, track, head, revolution, damages), layout, seed++);
        const size_t data = file.size();
        uint32_t entries = 0;
        uint64_t ticks = 0;
        for (uint32_t interval : intervals) {
          auto value = static_cast<uint32_t>(std::max(std::lround(interval / kTick), 1L));
          ticks += value;
          for (; value > 0xFFFF; value -= 0x10000, ++entries)
            file.insert(file.end(), {0, 0});
          file.insert(file.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
          ++entries;
        }
        const size_t entry = start + 4 + 12 * static_cast<size_t>(revolution);
        putWord(file, entry, static_cast<uint32_t>(ticks), 4);
        putWord(file, entry + 4, entries, 4);
        putWord(file, entry + 8, static_cast<uint32_t>(data - start), 4);
      }
    }
  }
  // This must come last, as it sums the table and all the tracks. The sum itself lies in the first
  // 16 bytes, which are left out.
  uint32_t checksum = 0;
  for (size_t at = kTable; at < file.size(); ++at)
    checksum += file[at];
  putWord(file, 12, checksum, 4);
  return file;
}

// Returns one stream per track and head, paired with its file name: track 5, head 1 is
// "track05.1.raw".
std::vector<std::pair<std::string, std::vector<uint8_t>>> kryofluxCapture(
    std::span<const uint8_t> image, const DiskLayout& layout,
    std::span<const SectorDamage> damages) {
  constexpr double kSample = 1e9 * 14 * 2 / (18'432'000.0 * 73);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  uint32_t seed = 1;
  for (int track = 0; track < physicalTracks(layout); ++track) {
    for (int head = 0; head < layout.heads; ++head) {
      std::vector<uint8_t> stream;
      uint32_t position = 0;  // bytes of flux and padding so far
      // These blocks do not move `position`, which counts inBand bytes alone; the index and end
      // blocks report places by that count.
      auto outOfBand = [&](uint8_t type, const std::vector<uint8_t>& payload) {
        stream.insert(stream.end(), {0x0D, type});
        appendWord(stream, static_cast<uint32_t>(payload.size()), 2);
        stream.insert(stream.end(), payload.begin(), payload.end());
      };
      auto inBand = [&](std::initializer_list<uint8_t> bytes) {
        stream.insert(stream.end(), bytes);
        position += static_cast<uint32_t>(bytes.size());
      };
      const std::string info = "sck=24027428.5714285, ick=3003428.5714285625";
      outOfBand(0x04, std::vector<uint8_t>(info.begin(), info.end()));
      inBand({0x08});  // padding, as the board sends it
      // One index more than there are revolutions is written, so that the last revolution is
      // closed too: two revolutions give three index blocks.
      for (int revolution = 0; revolution <= layout.revolutions; ++revolution) {
        std::vector<uint8_t> index;
        appendWord(index, position, 4);
        appendWord(index, 0, 4);
        appendWord(index, static_cast<uint32_t>(revolution) * 600'000, 4);
        outOfBand(0x02, index);
        if (revolution == layout.revolutions) break;
        for (uint32_t interval : fluxOfCells(
                 trackCells(image, layout, track, head, revolution, damages), layout, seed++)) {
          auto value = static_cast<uint32_t>(std::max(std::lround(interval / kSample), 1L));
          for (; value > 0xFFFF; value -= 0x10000)
            inBand({0x0B});
          // One byte serves only from 0x0E up, because lower first bytes have other uses: 0 to 7
          // open a two-byte value, 0x08 is padding, and 0x0B, 0x0C and 0x0D are codes. So 200 is
          // C8, 5 is 00 05, 300 is 01 2C, and 70000 is 0B, then 0C 11 70 for the remaining 4464.
          if (value >= 0x0E && value <= 0xFF) {
            inBand({static_cast<uint8_t>(value)});
          } else if (value <= 0x7FF) {
            inBand({static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
          } else {
            inBand({0x0C, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
          }
        }
      }
      std::vector<uint8_t> end;
      appendWord(end, position, 4);
      appendWord(end, 0, 4);
      outOfBand(0x03, end);
      stream.insert(stream.end(), {0x0D, 0x0D, 0x0D, 0x0D});
      files.emplace_back("track" + std::string(track < 10 ? "0" : "") + std::to_string(track) +
                             "." + std::to_string(head) + ".raw",
                         std::move(stream));
    }
  }
  return files;
}

}  // namespace tarvin
