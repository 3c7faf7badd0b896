// A printer port that lays the bytes out as the 9-pin printer would print them and hands each
// form it completes (a label, ended by its form feed) on at once, to a file or a print queue.
// A form the target did not take is a printer fault; it is kept for the same byte offered
// again (a retry) and given up once another byte comes instead, or at close(). The labels given
// up are kept, and finish() saves them to a PDF of their own (lost_labels.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "escp_printer.h"
#include "host_printer.h"
#include "page_model.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

class FormPrinter : public HostPrinter {
 public:
  // How the characters are drawn from now on (render_options.h); smooth until set.
  void setLook(render::Look look) { options_.look = look; }
  // From now on the forms are handed on together at close() instead of each as it completes,
  // so that a run of many labels writes its file once; a target that then fails is told in
  // failureReport(), since no prompt can answer it any more.
  void deliverAtClose() { atClose_ = true; }

  PrinterStatus write(uint8_t byte) final;
  // A form the target did not take is given up.
  void close() override;
  const std::string& failureReport() const final { return failureReport_; }
  // Also saves the labels not delivered, on the run's stock from the cell the first of them
  // was meant for, and names the file.
  PrintingEnd finish() final;

 protected:
  // With `sheet`, the labels fill its sheets from its start cell.
  FormPrinter(render::RenderLimits limits, std::optional<SheetChoice> sheet)
      : sheet_(std::move(sheet)), printer_(limits) {}

  // Hands on the forms of printer_ from settled_ to the last. A target that takes them one by
  // one moves settled_ past each; on a fault, deliveryError_ says why.
  virtual PrinterStatus deliver() = 0;
  // "cannot write labels.pdf", "cannot print to QUEUE": how a failure's report begins.
  virtual std::string cannotReach() const = 0;
  // The cell of the sheet (from 1) the next label goes into.
  virtual size_t nextCell() const = 0;
  // Keeps `labels`, which go nowhere else, for finish(); the first was meant for `firstCell`.
  void keepLost(std::span<const render::Page> labels, size_t firstCell);

  std::optional<SheetChoice> sheet_;
  render::RenderOptions options_;
  render::EscpPrinter printer_;
  size_t settled_ = 0;         // forms handed on or given up
  std::string deliveryError_;  // why the target did not take a form, ending in a line feed
  std::string failureReport_;

 private:
  PrinterStatus deliverAll();
  void giveUp();

  std::optional<uint8_t> undelivered_;  // the byte that completed forms the target did not take
  std::vector<render::Page> lost_;      // the labels given up, in order
  size_t lostFirstCell_ = 1;
  bool atClose_ = false;
};

}  // namespace tarvin
