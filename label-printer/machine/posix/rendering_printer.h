// The printer port over a PDF or PNG file: the bytes are laid out as the
// 9-pin printer would print them, and each form it completes (a label, ended
// by its form feed) is drawn into the file at once: a PDF gets a page more
// (the file is written whole), a PNG target the image NAME-n.png of the form.
// Every file is replaced in one step, so after every label it is complete; a
// run that prints nothing makes no file.
//
// A file that cannot be written is a printer fault (form_printer.h): a folder
// where the file cannot be made is not ready, no space or the file-size limit
// is out of paper, anything else a write fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form_printer.h"
#include "page_model.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

class RenderingPrinter : public FormPrinter {
 public:
  // `target` ends in .pdf or .png; `limits` bound what one run may hold.
  // With `sheet`, the labels fill its sheets from its start cell (label_sheet.h), scaled
  // down to cells smaller than they are: a PDF page or a PNG image per sheet.
  explicit RenderingPrinter(std::string target, render::RenderLimits limits = {},
                            std::optional<SheetChoice> sheet = {});

  // "labels.pdf (page 3)" or "labels-3.png" for the last label in the file; on a sheet
  // "labels.pdf (sheet 1, cell 3)" or "labels-1.png (cell 3)".
  std::string lastForm() const override;

 private:
  // Writes the completed forms not yet in the file, with those that are.
  PrinterStatus deliver() override;
  std::string cannotReach() const override { return "cannot write " + target_; }
  size_t nextCell() const override;
  // Writes the labels onto the sheets, the images from the sheet of label `firstNew` on.
  bool writeSheets(size_t firstNew, std::string& error) const;

  std::string target_;
  std::vector<render::Page> delivered_;  // the pages in the file
};

}  // namespace tarvin
