// The printer as the host gives it to the program: the printer bytes go out
// raw to a file, device or command (PrinterPort), or are laid out as labels
// (FormPrinter) drawn into a PDF or PNG file (RenderingPrinter) or sent to a
// print queue (QueuePrinter).
#pragma once

#include <string>

#include "devices.h"

namespace tarvin {

class HostPrinter : public Printer {
 public:
  // Ends the run's printing: a command gets the end of its input and is
  // waited for.
  virtual void close() = 0;
  // For the user at the end of the run: why printing the last time it
  // failed lost a label (lines ending in a line feed); empty when nothing was
  // lost.
  virtual const std::string& failureReport() const = 0;
};

}  // namespace tarvin
