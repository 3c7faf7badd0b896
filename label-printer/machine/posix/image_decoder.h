// Images that are not plain sectors: compressed (gzip, zip), in a format
// archives keep diskettes in, captured by a flux reader (HFE, SCP, KryoFlux
// stream), or in an emulator's container. All but the last are decoded into memory by a child
// process, so that a hostile file can at worst end that child: its crash, hang or hunger for memory
// becomes a disk that could not be read. Containers are named with the way to convert them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "captured_disk.h"
#include "sector_source.h"
#include "volume.h"

namespace tarvin {

enum class ImageKind : uint8_t { Raw, Decoded, Refused };

// The most a decoded image holds: a large card, far beyond any diskette.
inline constexpr size_t kMostDecodedBytes = size_t{256} << 20;

// What the file at `path`, starting with `start`, is; for a container
// tarvin does not read, `refusal` says what it is and how to convert it.
ImageKind imageKindOf(const std::string& path, std::span<const uint8_t> start,
                      std::string& refusal);

// What the file at `path`, starting with `start`, is stored as, for a catalogue: "raw",
// "gzip", "zip", "ImageDisk", "Teledisk", "CopyQM", "CPC DSK", "CPC EDSK", "JV3", "CFI", "HFE",
// "SCP", "KryoFlux stream", or the name of a container tarvin does not read.
std::string imageFormatOf(const std::string& path, std::span<const uint8_t> start);

// Decoded sectors as a disk. A capture's sectors that no revolution read
// well fail as a drive fails them; the last such read is remembered, for
// the user.
class DecodedImage final : public SectorSource {
 public:
  std::vector<uint8_t> bytes;
  uint32_t sectorSize = 512;
  std::vector<BadSector> bad;  // by offset

  uint64_t size() const override { return bytes.size(); }
  DiskFault read(uint64_t offset, std::span<uint8_t> out) const override;

  // What the last read that met a bad sector met, on one row of the screen;
  // empty when none has.
  std::string lastBadSector() const;

 private:
  mutable std::optional<BadSector> lastBad_;
};

// The sectors of the image at `path` (for a KryoFlux capture, a folder or
// one stream file of it), decoded in this process; `name`'s extension tells
// the formats without a magic number (JV3, CFI). An empty answer is
// success; otherwise why not.
std::string decodeImage(const std::string& path, const std::string& name, DecodedImage& image);

// Whether reading the drive at `path` (a file, or a KryoFlux capture's folder) decodes it in a
// child process. A process with threads of its own must not start such a child while they run:
// the child would inherit whatever lock a thread held at that moment, its allocator's included.
bool decodedApart(const std::string& path);

// decodeImage in a child process with bounded time and memory. A child that
// fails says why in `reason`; one that crashes or overruns is UnknownMedium
// with a reason saying so.
DiskFault decodeImageApart(const std::string& path, const std::string& name, DecodedImage& image,
                           std::string& reason);

}  // namespace tarvin
