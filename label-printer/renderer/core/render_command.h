// The command line of tarvin-render: [OPTION]... INPUT OUTPUT.pdf|OUTPUT.png.
#pragma once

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
  std::string usageError;  // what is wrong with the command line; empty when nothing is
};

// Reads the arguments (program name excluded). Options may come anywhere before "--", their
// values as the next argument or after "=".
RenderCommand readRenderCommand(const std::vector<std::string>& arguments);

// The text of --help.
std::string_view renderUsage();

}  // namespace tarvin::render
