#include "rendering_printer.h"

#include <malloc.h>

#include <cerrno>

#include "discarded_write_signals.h"
#include "label_sheet.h"
#include "postponed_outside_signals.h"
#include "render_file.h"
#include "render_options.h"
#include "sheet_encoding.h"

namespace tarvin {
namespace {

// Free memory the process keeps instead of handing it back to the system.
constexpr int kKeptFreeMemory = 32 << 20;

// The fault a failed write of the file is, by the system's reason.
PrinterStatus faultOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return PrinterStatus::OutOfPaper;
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EROFS:
    case ENAMETOOLONG:
    case ELOOP:
      return PrinterStatus::NotReady;
    default:
      return PrinterStatus::WriteFault;
  }
}

}  // namespace

RenderingPrinter::RenderingPrinter(std::string target, render::RenderLimits limits,
                                   std::optional<SheetChoice> sheet)
    : FormPrinter(limits, std::move(sheet)), target_(std::move(target)) {
  // Every PDF page drawn takes and frees the compressor's buffers. Handing that memory back
  // to the system each time, with the address-space flushes it brings, costs several times
  // the drawing once a run has tens of labels (100 ms instead of 17 for the 100th).
  mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
}

PrinterStatus RenderingPrinter::deliver() {
  // The new forms join the file's pages for the writing and leave them again if it fails.
  const auto inFile = static_cast<std::ptrdiff_t>(delivered_.size());
  delivered_.insert(delivered_.end(),
                    printer_.pages().begin() + static_cast<std::ptrdiff_t>(settled_),
                    printer_.pages().end());
  std::string error;
  bool written;
  int reason;
  {
    // Neither a signal from outside nor the file-size limit's stops the
    // file's replacement halfway; the limit makes the write fail instead.
    PostponedOutsideSignals postponed;
    DiscardedWriteSignals discarded;
    errno = 0;
    if (sheet_) {
      written = writeSheets(static_cast<size_t>(inFile), error);
    } else {
      written =
          render::writePages(delivered_, target_, options_, error, static_cast<size_t>(inFile));
    }
    reason = errno;
  }
  if (!written) {
    delivered_.erase(delivered_.begin() + inFile, delivered_.end());
    deliveryError_ = error + "\n";
    return faultOf(reason);
  }
  return PrinterStatus::Ok;
}

bool RenderingPrinter::writeSheets(size_t firstNew, std::string& error) const {
  const render::SheetPlan plan = render::planSheets(
      sheet_->stock, render::labelSizesOf(delivered_, options_), sheet_->start, true);
  if (!plan.error.empty()) {
    error = "cannot write " + target_ + ": " + plan.error;
    return false;
  }
  return render::writeSheets(delivered_, sheet_->stock, plan, target_, options_, error,
                             plan.labels[firstNew].sheet);
}

size_t RenderingPrinter::nextCell() const {
  if (!sheet_) return 1;
  return (sheet_->start - 1 + delivered_.size()) % render::cellsInOrder(sheet_->stock).size() + 1;
}

std::string RenderingPrinter::lastForm() const {
  if (delivered_.empty()) return "";
  if (sheet_) {
    const size_t cells = render::cellsInOrder(sheet_->stock).size();
    const size_t slot = sheet_->start - 1 + delivered_.size() - 1;
    const std::string cell = "cell " + std::to_string(slot % cells + 1) + ")";
    const size_t sheet = slot / cells + 1;
    if (render::outputFormatOf(target_) == render::OutputFormat::Png)
      return render::pngPagePath(target_, sheet) + " (" + cell;
    return target_ + " (sheet " + std::to_string(sheet) + ", " + cell;
  }
  if (render::outputFormatOf(target_) == render::OutputFormat::Png) {
    return render::pngPagePath(target_, delivered_.size());
  }
  return target_ + " (page " + std::to_string(delivered_.size()) + ")";
}

}  // namespace tarvin
