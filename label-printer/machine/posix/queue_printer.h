// The printer port over a print queue, through libcups: each form the 9-pin printer completes
// (a label, ended by its form feed) is drawn as a vector PDF and sent to the queue as a job,
// its media the label's own size and no scaling. With label stock, the labels fill its sheets
// from a start cell and a sheet is sent as one job when it is full and at the end of the run
// (close()), at the paper's size; a roll's label is a job of its own.
//
// Faults: no scheduler, no such queue, or a queue that is stopped or not accepting jobs is
// not ready; a job the scheduler refuses or cancels at once is a write fault. The label is
// kept for the same byte offered again (Return) and dropped once another byte comes instead;
// a job that failed is cancelled, so a label is never printed twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "host_printer.h"
#include "label_stock.h"
#include "page_model.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

class QueuePrinter : public HostPrinter {
 public:
  // `queue` empty is the default destination. Labels larger than the sheet's cells are
  // scaled down to them.
  explicit QueuePrinter(std::string queue, std::optional<SheetChoice> sheet = {},
                        render::RenderLimits limits = {});

  // How the characters are drawn from now on (render_options.h); smooth until set.
  void setLook(render::Look look) { options_.look = look; }

  PrinterStatus write(uint8_t byte) override;
  // "Label sent to QUEUE (job N)", or "Label 3 of 20 on the sheet for QUEUE" (a roll's
  // labels are sent one by one, so the first).
  std::string lastFormNotice() const override;
  // Sends the sheet not yet full; a label not taken is given up.
  void close() override;
  const std::string& failureReport() const override { return failureReport_; }

 private:
  PrinterStatus deliver();
  // Sends `labels` on the current sheet (or each alone without a sheet) as one job.
  PrinterStatus sendSheet();
  PrinterStatus sendLabel(const render::Page& label);
  PrinterStatus sendJob(const std::vector<uint8_t>& pdf, double width, double height);
  void giveUp();
  size_t cellsPerSheet() const;

  std::string queue_;
  std::optional<SheetChoice> sheet_;
  render::RenderOptions options_;
  render::EscpPrinter printer_;
  size_t settled_ = 0;  // forms of printer_ sent, on a sheet, or given up
  std::optional<uint8_t> undelivered_;
  std::vector<render::Page> onSheet_;  // the labels on the sheet not yet sent
  size_t sheetStart_ = 1;              // the cell its first label is in
  std::string shownQueue_;             // the destination's name as the scheduler gives it
  int lastJob_ = 0;
  size_t lastCell_ = 0;  // from 1: the cell of the last label on a sheet
  std::string deliveryError_;
  std::string failureReport_;
};

}  // namespace tarvin
