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
  Catalogue(std::FILE* file, bool withFiles);

  // The image's row, with the facts read from `volume` (label, space, files and folders,
  // their dates), and its files' rows.
  void add(const ImageRow& row, Volume& volume);

  // False when a write failed.
  bool ok() const { return ok_; }

 private:
  void write(const std::string& text);

  std::FILE* file_;
  bool withFiles_;
  bool ok_ = true;
};

}  // namespace tarvin::batch
