/*
 * Chooses a libdsk type for a diskette image from its first bytes, or failing that its file
 * extension, and reads the image through libdsk into one flat buffer. The geometry libdsk reports
 * sets the buffer's size, and it is checked before any memory is taken. Failures come back as a
 * sentence with the output left empty; success is an empty string.
 */
#include "archive_image.h"

#include <cstring>
// libdsk's header uses size_t without declaring it.
#include <libdsk.h>
#include <cstddef>
#include <memory>

#include "size_words.h"

namespace tarvin {

namespace {

bool startsWith(std::span<const uint8_t> start, std::string_view magic) {
  return start.size() >= magic.size() && std::memcmp(start.data(), magic.data(), magic.size()) == 0;
}

// Only the name is folded to lower case, so `extension` must already be lower case.
bool endsWithCaseless(const std::string& name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    const char c = name[name.size() - extension.size() + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != extension[i]) return false;
  }
  return true;
}

void reportNothing(const char*) {}
void endNothing() {}

struct DriverCloser {
  void operator()(dsk_driver* driver) const { dsk_close(&driver); }
};

}  // namespace

const char* archiveTypeOf(std::span<const uint8_t> start, const std::string& name) {
  using namespace std::string_view_literals;
  if (startsWith(start, "IMD "sv)) return "imd";
  // The sv literals count the zero byte, so three bytes are compared; a plain C string would stop
  // at "TD".
  if (startsWith(start, "TD\0"sv) || startsWith(start, "td\0"sv)) return "tele";
  if (startsWith(start, "CQ\x14"sv)) return "copyqm";
  if (startsWith(start, "MV - CPC"sv)) return "dsk";
  if (startsWith(start, "EXTENDED CPC DSK"sv)) return "edsk";
  if (endsWithCaseless(name, ".jv3")) return "jv3";
  if (endsWithCaseless(name, ".cfi")) return "cfi";
  return nullptr;
}

std::string readArchive(const std::string& path, const char* type, size_t limit,
                        std::vector<uint8_t>& out) {
  constexpr const char* kNotRead = "The image's format could not be read.";
  out.clear();
  // libdsk tells of its progress on the terminal unless told otherwise.
  dsk_reportfunc_set(reportNothing, endNothing);
  DSK_PDRIVER opened = nullptr;
  if (dsk_open(&opened, path.c_str(), type, nullptr) != DSK_ERR_OK || opened == nullptr) {
    return kNotRead;
  }
  std::unique_ptr<dsk_driver, DriverCloser> driver(opened);
  DSK_GEOMETRY geometry{};
  if (dsk_getgeom(driver.get(), &geometry) != DSK_ERR_OK) return kNotRead;
  const uint64_t sectorSize = geometry.dg_secsize;
  const uint64_t sectors =
      uint64_t{geometry.dg_cylinders} * geometry.dg_heads * uint64_t{geometry.dg_sectors};
  // The lower bound also keeps the next division from dividing by zero.
  if (sectorSize < 128 || sectorSize > 8192 || sectors == 0) return kNotRead;
  // Dividing the limit avoids an overflowing product: at 512-byte sectors, a limit of 1474560
  // admits 2880 sectors, not 2881.
  if (sectors > limit / sectorSize) return "The image holds more than " + sizeInWords(limit) + ".";
  out.resize(sectors * sectorSize);
  for (uint64_t sector = 0; sector < sectors; ++sector) {
    if (dsk_lread(driver.get(), &geometry, out.data() + sector * sectorSize,
                  static_cast<dsk_lsect_t>(sector)) != DSK_ERR_OK) {
      // One unreadable sector discards those already read, so no partial image is returned.
      out.clear();
      return "A sector of the image is missing.";
    }
  }
  return "";
}

}  // namespace tarvin
