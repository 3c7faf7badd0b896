// Where the labels of a run go, by the target's name: a name ending in .pdf or .png gets them
// drawn, "cups:QUEUE" sends them to a print queue, anything else (a file, a device, a
// "|command") gets the printer's own bytes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host_printer.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

// Whether the labels for `target` are drawn, and so can be placed on the cells of a sheet.
bool drawsLabels(const std::string& target);

// The printer for `target`, drawing in `look` onto `sheet` where it draws.
std::unique_ptr<HostPrinter> openPrinterTarget(std::string target, std::optional<SheetChoice> sheet,
                                               render::Look look);

}  // namespace tarvin
