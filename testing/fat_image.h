// FAT images for tests, made by mkfs.fat and filled with mtools, in a scratch directory of
// their own. Every tool that fails is recorded; tests assert ok() and show failures().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scratch_directory.h"

namespace dostest {

// Makes mkfs.fat and mtools usable: sbin on PATH, mtools' geometry check off.
void prepareDiskTools();

class FatImage {
 public:
  // A freshly formatted image of `kilobytes` with a label entry unless `label` is empty;
  // `options` go to mkfs.fat as they are ("-F 32", "-s 1").
  FatImage(int kilobytes, const std::string& label, const std::string& options = "");

  const std::string& path() const { return image_; }
  bool ok() const { return failures_.empty(); }
  const std::string& failures() const { return failures_; }

  // Directories in the image, with slashes ("SUB/DEEP"), parents first.
  void makeDirectories(const std::vector<std::string>& paths);
  void makeDirectory(const std::string& path) { makeDirectories({path}); }

  // A file of `size` bytes ('x') dated `date` ("1987-03-15 12:00").
  void addFile(const std::string& path, std::size_t size,
               const std::string& date = "1987-03-15 12:00");

  // `count` one-byte files <prefix>0001 ... in `directory` ("" is the root), in that order.
  void addFiles(const std::string& directory, const std::string& prefix, int count);

  // Deletes a file of the image, leaving its directory entry marked as deleted.
  void deleteFile(const std::string& path);

  // mattrib flags such as "+h" or "+s".
  void setAttributes(const std::string& path, const std::string& flags);

  // Free bytes as mtools counts them; -1 when it cannot tell.
  std::int64_t freeBytes();

  // `mdir -a` of a directory of the image ("" is the root).
  std::string listing(const std::string& directory = "");

 private:
  std::string run(const std::string& command);

  ScratchDirectory scratch_{"fatimage"};
  std::string image_;
  std::string failures_;
  int fileCount_ = 0;
};

}  // namespace dostest
