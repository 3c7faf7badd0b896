// The label printer run for a row of disk images as a user would run it: the program on the
// machine, its menu driven by keys that mark the chosen format and heading and press the space
// bar once for each image put into drive A:, as diskettes are changed, and Esc after the last.
// Whatever the program shows on its screen is read back: the prompt for a disk it could not
// read is answered with Return (start over), and its words are that image's status.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "devices.h"
#include "volume.h"

namespace tarvin::batch {

// How one image's pass through the menu went.
struct LabelOutcome {
  bool printed = false;      // its label reached the printer whole
  std::string status;        // "ok", or why the disk could not be read, in the screen's words
  std::string namesLeftOff;  // names the label could not hold ("15", "340 or more"); "0"
};

class BatchSession {
 public:
  // The volume of image `index`; never nullptr.
  using VolumeOf = std::function<std::unique_ptr<Volume>(size_t index)>;
  // Told of every image in order, as its turn in drive A: ends.
  using Done = std::function<void(size_t index, const LabelOutcome& outcome)>;

  // `format` and `heading` are the menu's items (0 to 4, 0 to 2).
  BatchSession(Printer& printer, Clock& clock, int format, int heading);

  // Labels images 0 to count - 1. False when the printer failed and the program was ended
  // (`printerFault` says how, in the screen's words): the image it failed on is done without
  // its label, and those after it are left.
  bool run(size_t count, const VolumeOf& volumeOf, const Done& done, std::string& printerFault);

 private:
  Printer& printer_;
  Clock& clock_;
  int format_;
  int heading_;
};

}  // namespace tarvin::batch
