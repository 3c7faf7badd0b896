// The printer port over a print queue, through libcups: each form the 9-pin printer completes
// (a label, ended by its form feed) is drawn as a vector PDF and sent to the queue as a job,
// its media the label's own size and no scaling. With label stock, the labels fill its sheets
// from a start cell and a sheet is sent as one job when it is full and at the end of the run
// (close()), at the paper's size; a roll's label is a job of its own.
//
// Faults (form_printer.h): no scheduler, no such queue, or a queue that is stopped or not
// accepting jobs is not ready; a job the scheduler refuses or cancels at once is a write fault.
// A job that failed is cancelled, so a label is never printed twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form_printer.h"
#include "label_stock.h"
#include "page_model.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

class QueuePrinter : public FormPrinter {
 public:
  // `queue` empty is the default destination. Labels larger than the sheet's cells are
  // scaled down to them.
  explicit QueuePrinter(std::string queue, std::optional<SheetChoice> sheet = {},
                        render::RenderLimits limits = {});

  // "Label sent to QUEUE (job N)", or "Label 3 of 20 on the sheet for QUEUE" (a roll's
  // labels are sent one by one, so the first).
  std::string lastFormNotice() const override;
  // Sends the sheet not yet full; a label not taken is given up.
  void close() override;

 private:
  PrinterStatus deliver() override;
  std::string cannotReach() const override { return "cannot print to " + shownQueue_; }
  size_t nextCell() const override;
  // Sends `labels` on the current sheet (or each alone without a sheet) as one job.
  PrinterStatus sendSheet();
  PrinterStatus sendLabel(const render::Page& label);
  PrinterStatus sendJob(const std::vector<uint8_t>& pdf, double width, double height);
  size_t cellsPerSheet() const;

  std::string queue_;
  std::vector<render::Page> onSheet_;  // the labels on the sheet not yet sent
  size_t sheetStart_ = 1;              // the cell its first label is in
  std::string shownQueue_;             // the destination's name as the scheduler gives it
  int lastJob_ = 0;
  size_t lastCell_ = 0;  // from 1: the cell of the last label on a sheet
};

}  // namespace tarvin
