// Printer streams of real labels for the renderer's tests, fuzzing and benchmark: printed by
// tarvin's own label code on its test machine (dated 1987-03-15), from a survey of the
// volume "WORK DISK" (354K, 100K free, 28%) holding `files` files.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvin::render {

using Bytes = std::vector<uint8_t>;

// The label of `format` (FormatName to FormatNameExtSizeDate) with heading `heading` (0 to 2)
// for `files` files named FILE01.TXT, FILE02.TXT, ... (file i: i K, dated 1987-03-i), laid out
// as that format's rows.
Bytes printedLabel(int16_t format, int16_t heading, int files);

// The sample label of X patterns.
Bytes printedSampleLabel();

// What the program sends to the printer when it ends.
Bytes printedReset();

struct NamedStream {
  const char* name;
  Bytes bytes;
};

// The sample label and a label of every format (names alone with 20 files, names with
// extensions with 15 and heading 1, with sizes for 12 and heading 2, with sizes and dates
// for 20), and one for a disk without files.
std::vector<NamedStream> everyLabel();

// `count` labels one after another, of every format in turn, as a long run prints them.
Bytes printedRun(int count);

}  // namespace tarvin::render
