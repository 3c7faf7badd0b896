// A printer file read into the renderer's printer a piece at a time, so that a file of any
// size costs no more memory than what the printer keeps of it.
#pragma once

#include <string>

#include "escp_printer.h"

namespace tarvin::render {

// Feeds `printer` from the file `name`, or from standard input for "-", until the end or
// until the printer refuses more (its error() says why). False with `error` ("cannot read
// NAME: reason") when the file cannot be opened or read.
bool feedFromFile(const std::string& name, EscpPrinter& printer, std::string& error);

}  // namespace tarvin::render
