// The command line of tarvin-batch: the images and folders to label, the menu's choices, the
// printer target and its sheet, and the catalogue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvin::batch {

struct BatchCommand {
  std::vector<std::string> inputs;  // images and folders, as given
  bool recursive = false;           // folders searched through their subfolders too
  int format = 4;                   // the menu's Format item, 0 (Sample label) to 4
  int heading = 0;                  // the menu's Heading item, 0 (None) to 2
  std::string output;               // the printer target; empty: tarvin's default
  std::string sheet;                // label stock; empty: none
  std::string start;                // the sheet's first cell, as given; empty: 1
  std::string look;                 // smooth or dots, as given; empty: smooth
  std::string catalogue;            // the CSV file, "-" for standard output; empty: none
  bool files = false;               // a catalogue row for every file as well
  bool help = false;
  std::string usageError;  // empty when the command line is good
};

// `arguments` without the program's name.
BatchCommand readBatchCommand(const std::vector<std::string>& arguments);

std::string_view batchUsage();

}  // namespace tarvin::batch
