// The command line of tarvin-render: [OPTION]... INPUT OUTPUT.pdf|OUTPUT.png.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "render_options.h"

namespace tarvin::render {

struct RenderCommand {
  bool help = false;   // --help: the usage text, nothing else
  std::string input;   // "-" is standard input
  std::string output;  // ends in .pdf or .png
  RenderOptions options;
  std::string sheet;        // --sheet: the label stock the labels are placed on; empty for none
  size_t start = 1;         // --start: the first sheet's first cell used, from 1
  bool fit = false;         // --fit: labels larger than the stock's cells are scaled down
  bool listSheets = false;  // --list-sheets [WORD]: the stock that holds the label, nothing else
  std::string listWord;     // only stock whose name or description holds it
  std::string usageError;   // what is wrong with the command line; empty when nothing is
};

// Reads the arguments (program name excluded). Options may come anywhere before "--", their
// values as the next argument or after "=".
RenderCommand readRenderCommand(const std::vector<std::string>& arguments);

// The text of --help.
std::string_view renderUsage();

}  // namespace tarvin::render
