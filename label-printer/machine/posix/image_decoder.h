// Images that are not plain sectors: compressed (gzip, zip), in a format
// archives keep diskettes in, or in an emulator's container. The first two
// are decoded into memory by a child process, so that a hostile file can at
// worst end that child: its crash, hang or hunger for memory becomes a disk
// that could not be read. Containers are named with the way to convert them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// The sectors of the image at `path`, decoded in this process; `name`'s
// extension tells the formats without a magic number (JV3, CFI). An empty
// answer is success; otherwise why not.
std::string decodeImage(const std::string& path, const std::string& name,
                        std::vector<uint8_t>& sectors);

// decodeImage in a child process with bounded time and memory. A child that
// fails says why in `reason`; one that crashes or overruns is UnknownMedium
// with a reason saying so.
DiskFault decodeImageApart(const std::string& path, const std::string& name,
                           std::vector<uint8_t>& sectors, std::string& reason);

// Decoded sectors as a disk.
class DecodedImage final : public SectorSource {
 public:
  std::vector<uint8_t> bytes;

  uint64_t size() const override { return bytes.size(); }
  DiskFault read(uint64_t offset, std::span<uint8_t> out) const override;
};

}  // namespace tarvin
