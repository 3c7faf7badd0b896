// Writes the seeds of the FAT image fuzzer into the folder it is given: the
// first 32 KB of diskettes made by mkfs.fat and mtools, which hold the boot
// sector, the FATs, the root directory and the first clusters, where the
// directories made first lie.
#include <cstdio>
#include <string>

#include "fat_image.h"
#include "files.h"

namespace {

constexpr std::size_t kSeedBytes = 32 * 1024;

bool writeSeed(dostest::FatImage& image, const std::string& path) {
  if (!image.ok()) {
    std::fprintf(stderr, "%s", image.failures().c_str());
    return false;
  }
  if (!dostest::writeFile(path, dostest::readFile(image.path()).substr(0, kSeedBytes))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];

  // 360K: two sectors to a cluster, a label, nested directories, a long name
  // and a deleted entry.
  dostest::FatImage diskette(360, "SEED");
  diskette.makeDirectories({"SUB", "SUB/DEEP"});
  diskette.addFile("SUB/longname.text", 3);
  diskette.addFile("SUB/DEEP/B.TXT", 5);
  diskette.addFile("GONE.TXT", 1);
  diskette.deleteFile("GONE.TXT");
  diskette.addFile("A.TXT", 1);
  diskette.setAttributes("A.TXT", "+h");

  // 1.44M: one sector to a cluster, no label, a directory of two clusters.
  dostest::FatImage highDensity(1440, "");
  highDensity.makeDirectory("DIR");
  highDensity.addFiles("DIR", "F", 20);

  const bool written = writeSeed(diskette, folder + "/diskette360") &&
                       writeSeed(highDensity, folder + "/diskette1440");
  return written ? 0 : 1;
}
