// The real PC for the label printer: the machine over the user's terminal,
// the printer named by TARVIN_PRN (a raw target, a PDF or PNG file that
// gets the labels drawn, or cups:QUEUE), the labels on the sheets of
// TARVIN_SHEET in the look of TARVIN_LOOK, the host's clock and the drives of TARVIN_A to TARVIN_H.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host_clock.h"
#include "host_printer.h"
#include "machine.h"
#include "render_options.h"
#include "sheet_choice.h"
#include "terminal.h"

namespace tarvin {

class HostPc {
 public:
  // nullptr with `error` set when the terminal cannot be used.
  static std::unique_ptr<HostPc> open(std::string& error);
  ~HostPc();

  // Runs `program` on the machine until it ends and returns its exit
  // status, or 1 when a label it printed was lost. Then the terminal is given
  // back, a print command has read everything, and a printer failure that lost
  // a label (a print command that failed, a file that could not be written, a
  // queue that refused it) is reported on standard error, with the PDF that
  // keeps the labels that could not be delivered (HostPrinter::finish).
  int run(void (*program)(Pc&));

 private:
  HostPc(std::unique_ptr<Terminal> terminal, std::string printerTarget,
         std::optional<SheetChoice> sheet, render::Look look);

  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<HostPrinter> printer_;
  HostClock clock_;
  std::unique_ptr<Machine> machine_;
};

}  // namespace tarvin
