// The printer as the host gives it to the program: the printer bytes go out
// raw to a file, device or command (PrinterPort), or are laid out as labels
// (FormPrinter) drawn into a PDF or PNG file (RenderingPrinter) or sent to a
// print queue (QueuePrinter).
#pragma once

#include <string>
#include <vector>

#include "devices.h"

namespace tarvin {

// How a run's printing ended, for the user once the screen is given back.
struct PrintingEnd {
  // For standard error, each after the program's name: a line ending in a line feed, perhaps
  // followed by lines a print command wrote.
  std::vector<std::string> messages;
  // A label asked for did not reach the printer's target.
  bool lost = false;
};

class HostPrinter : public Printer {
 public:
  // Ends the run's printing: a command gets the end of its input and is
  // waited for.
  virtual void close() = 0;
  // For the user at the end of the run: why printing the last time it
  // failed lost a label (lines ending in a line feed); empty when nothing was
  // lost.
  virtual const std::string& failureReport() const = 0;

  // Ends the run's printing (close()) and says what was lost; the labels that could not be
  // delivered are saved to a PDF (lost_labels.h), which a message names.
  virtual PrintingEnd finish() = 0;
};

}  // namespace tarvin
