// The catalogue of a batch: CSV (RFC 4180) with one header line, a row of kind "image" for
// every image and, when asked for, a row of kind "file" for every file on it after the image's
// row. Both kinds share the one header, each leaving the other's fields empty, so that a
// spreadsheet opens the file and a label designer merges it as it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "volume.h"

namespace tarvin::batch {

// What an image's volume holds, as the catalogue gives it: read apart from the run's labels, so
// that another thread can read it from a volume of its own.
struct VolumeFacts {
  std::string readAs;
  std::string label;  // this and those below stay empty when the volume's space cannot be read
  std::string totalBytes;
  std::string usedBytes;
  std::string freeBytes;
  std::string files;
  std::string folders;
  std::string oldestFile;
  std::string newestFile;
  std::string problemFolder;  // the folder a fault stopped the walk in; empty without one
  std::string fileRows;       // the rows of its files, when asked for
};

// The facts of `volume` (label, space, files and folders, their dates) and, with `withFiles`,
// the rows of its files, which name the image `image`.
VolumeFacts readVolumeFacts(Volume& volume, const std::string& image, bool withFiles);

// What the catalogue says of one image besides what its volume holds.
struct ImageRow {
  std::string path;
  std::string sha256;
  std::string namesLeftOff;
  std::string status;  // "ok" or why the image could not be read
};

class Catalogue {
 public:
  // Writes to `file`, which stays the caller's; the header goes first.
  explicit Catalogue(std::FILE* file);

  // The image's row, with the facts of its volume, and its files' rows.
  void add(const ImageRow& row, const VolumeFacts& facts);

  // False when a write failed.
  bool ok() const { return ok_; }

 private:
  void write(const std::string& text);

  std::FILE* file_;
  bool ok_ = true;
};

}  // namespace tarvin::batch
