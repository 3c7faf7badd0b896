// tarvin-render's work with label stock from the template database (label_templates.h):
// --list-sheets, and labels rendered onto --sheet. Problems go to standard error as
// "tarvin-render: ..."; each returns the program's exit status.
#pragma once

#include "escp_printer.h"
#include "render_command.h"

namespace tarvin::render {

// Lists the stock that holds a label of the command's page width by one inch; 1 when none
// matches the command's word.
int listSheets(const RenderCommand& command);

// Writes the pages of `printer` onto the command's sheet: 2 for an unknown stock or labels
// that do not fit it, 1 when the database or the output cannot be read or written.
int renderOnSheets(const RenderCommand& command, const EscpPrinter& printer);

}  // namespace tarvin::render
