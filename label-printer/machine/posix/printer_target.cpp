/*
 * Chooses the printer for a target by its name and hands it the sheet and look where it draws.
 */
#include "printer_target.h"

#include <string_view>

#include "printer_port.h"
#include "queue_printer.h"
#include "rendering_printer.h"

namespace tarvin {
namespace {

constexpr std::string_view kQueuePrefix = "cups:";

}  // namespace

// Must make the same choice as openPrinterTarget(). The test for '|' keeps a command such as "|cat
// > out.pdf" from being taken for a PDF file, while the queue prefix decides before any ending is
// looked at.
bool drawsLabels(const std::string& target) {
  return target.starts_with(kQueuePrefix) ||
         (!target.starts_with('|') && render::outputFormatOf(target));
}

std::unique_ptr<HostPrinter> openPrinterTarget(std::string target, std::optional<SheetChoice> sheet,
                                               render::Look look) {
  if (target.starts_with(kQueuePrefix)) {
    auto printer =
        std::make_unique<QueuePrinter>(target.substr(kQueuePrefix.size()), std::move(sheet));
    printer->setLook(look);
    return printer;
  }
  if (!target.starts_with('|') && render::outputFormatOf(target)) {
    auto printer = std::make_unique<RenderingPrinter>(std::move(target), render::RenderLimits{},
                                                      std::move(sheet));
    printer->setLook(look);
    return printer;
  }
  // This printer passes bytes on undrawn, so sheet and look have no use here.
  return std::make_unique<PrinterPort>(std::move(target));
}

}  // namespace tarvin
