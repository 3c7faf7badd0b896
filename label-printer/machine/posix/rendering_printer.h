// The printer port over a PDF or PNG file: the bytes are laid out as the
// 9-pin printer would print them, and each form it completes (a label, ended
// by its form feed) is drawn into the file at once: a PDF gets a page more
// (the file is written whole), a PNG target the image NAME-n.png of the form.
// Every file is replaced in one step, so after every label it is complete; a
// run that prints nothing makes no file.
//
// A file that cannot be written is a printer fault: a folder where the file
// cannot be made is not ready, no space or the file-size limit is out of
// paper, anything else a write fault. The label is kept for the same byte
// offered again (a retry) and dropped once another byte comes instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "host_printer.h"
#include "page_model.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

class RenderingPrinter : public HostPrinter {
 public:
  // `target` ends in .pdf or .png; `limits` bound what one run may hold.
  // With `sheet`, the labels fill its sheets from its start cell (label_sheet.h), scaled
  // down to cells smaller than they are: a PDF page or a PNG image per sheet.
  explicit RenderingPrinter(std::string target, render::RenderLimits limits = {},
                            std::optional<SheetChoice> sheet = {});

  // How the characters are drawn from now on (render_options.h); smooth until set.
  void setLook(render::Look look) { options_.look = look; }

  PrinterStatus write(uint8_t byte) override;
  // "labels.pdf (page 3)" or "labels-3.png" for the last label in the file; on a sheet
  // "labels.pdf (sheet 1, cell 3)" or "labels-1.png (cell 3)".
  std::string lastForm() const override;
  // A label the file did not take is given up.
  void close() override;
  const std::string& failureReport() const override { return failureReport_; }

 private:
  // Writes the completed forms not yet in the file, with those that are.
  PrinterStatus deliver();
  // The forms the file did not take are not printed.
  void giveUp();
  // Writes the labels onto the sheets, the images from the sheet of label `firstNew` on.
  bool writeSheets(size_t firstNew, std::string& error) const;

  std::string target_;
  std::optional<SheetChoice> sheet_;
  render::RenderOptions options_;
  render::EscpPrinter printer_;
  std::vector<render::Page> delivered_;  // the pages in the file
  size_t settled_ = 0;                   // forms of printer_ delivered or given up
  std::optional<uint8_t> undelivered_;   // the byte that completed forms the file did not take
  std::string deliveryError_;            // why it did not
  std::string failureReport_;
};

}  // namespace tarvin
