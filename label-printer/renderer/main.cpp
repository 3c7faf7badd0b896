// tarvin-render: a saved printer file rendered to PDF or PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "printer_input.h"
#include "render_command.h"
#include "render_file.h"
#include "sheet_command.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "tarvin-render: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvin::render;
  const RenderCommand command = readRenderCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (command.help) {
    const std::string_view usage = renderUsage();
    // The text counts as shown only once it is flushed: on a full disk fwrite can fill its buffer
    // and the failure appear first at fflush, so both are checked and either gives status 1.
    return std::fwrite(usage.data(), 1, usage.size(), stdout) == usage.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
  }
  if (!command.usageError.empty()) {
    std::fprintf(stderr, "tarvin-render: %s\nTry 'tarvin-render --help' for more information.\n",
                 command.usageError.c_str());
    // Status 2 sets a wrong command line apart from the 1 that fail() returns when the work itself
    // goes wrong.
    return 2;
  }
  // Answered before the input is opened, so listing needs no printer file.
  if (command.listSheets) return listSheets(command);
  EscpPrinter printer;
  std::string error;
  if (!feedFromFile(command.input, printer, error)) return fail(error);
  // Asked after the whole input has gone through the printer and before either writer below runs.
  const std::string problem = renderProblem(printer);
  if (!problem.empty()) {
    return fail((command.input == "-" ? std::string("standard input") : command.input) + ": " +
                problem);
  }
  if (!command.sheet.empty()) return renderOnSheets(command, printer);
  if (!writePages(printer.pages(), command.output, command.options, error)) return fail(error);
  return 0;
}
