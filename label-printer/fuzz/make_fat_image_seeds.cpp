// Writes the seeds of the FAT image fuzzer into the folder it is given:
// diskettes and disks made by mkfs.fat and mtools, FAT12, FAT16 and FAT32,
// with labels, nested directories, long names, a deleted and a hidden entry.
// Each seed is the image up to its last byte in use (the boot sector, the
// FATs, the root directory and the clusters written), so that the reader sees
// every directory while the fuzzer's inputs stay small. The seeds kept in
// fuzz/seeds/fat_image are its output.
#include <cstdio>
#include <string>

#include "fat_image.h"
#include "files.h"

namespace {

constexpr std::size_t kSectorBytes = 512;

bool writeSeed(dostest::FatImage& image, const std::string& path) {
  if (!image.ok()) {
    std::fprintf(stderr, "%s", image.failures().c_str());
    return false;
  }
  const std::string bytes = dostest::readFile(image.path());
  const std::size_t lastInUse = bytes.find_last_not_of('\0');
  const std::size_t used =
      lastInUse == std::string::npos ? 0 : (lastInUse / kSectorBytes + 1) * kSectorBytes;
  if (!dostest::writeFile(path, std::string_view(bytes).substr(0, used))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// A tree that every seed holds in part: nested directories, 8.3 and long
// names, files of a few clusters.
void addTree(dostest::FatImage& image) {
  image.makeDirectories({"SUB", "SUB/DEEP", "SUB/DEEP/DEEPER", "Long directory name"});
  image.addFile("SUB/longname.text", 3);
  image.addFile("SUB/DEEP/B.TXT", 1500);
  image.addFile("SUB/DEEP/DEEPER/Report for March 1987.doc", 700);
  image.addFile("Long directory name/A file with a long name.txt", 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];

  // 360K FAT12: two sectors to a cluster, a label, a deleted and a hidden
  // entry.
  dostest::FatImage diskette(360, "SEED");
  addTree(diskette);
  diskette.addFile("GONE.TXT", 1);
  diskette.deleteFile("GONE.TXT");
  diskette.addFile("A.TXT", 1);
  diskette.setAttributes("A.TXT", "+h");

  // 1.44M FAT12: one sector to a cluster, no label, a directory of two
  // clusters.
  dostest::FatImage highDensity(1440, "");
  highDensity.makeDirectory("DIR");
  highDensity.addFiles("DIR", "F", 20);

  // FAT16: 4 MB in 512-byte clusters, a label.
  dostest::FatImage fat16(4096, "SIXTEEN", "-F 16 -s 1");
  addTree(fat16);

  // FAT32: just past the smallest cluster count that makes FAT32, one FAT and
  // few reserved sectors so that the FAT ends early; a label.
  dostest::FatImage fat32(34000, "THIRTYTWO", "-F 32 -s 1 -f 1 -R 2");
  addTree(fat32);

  const bool written = writeSeed(diskette, folder + "/fat12_360k") &&
                       writeSeed(highDensity, folder + "/fat12_1440k") &&
                       writeSeed(fat16, folder + "/fat16_4m") &&
                       writeSeed(fat32, folder + "/fat32_34m");
  return written ? 0 : 1;
}
