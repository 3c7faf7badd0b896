/*
 * Lays out printer bytes and passes each completed form to deliver(), at once or at close(). When
 * a form is refused, its byte waits in undelivered_ and the next write decides between a retry and
 * giving up. Labels given up gather in lost_ until finish() saves them.
 */
#include "form_printer.h"

#include "lost_labels.h"
#include "render_file.h"

namespace tarvin {

PrinterStatus FormPrinter::write(uint8_t byte) {
  if (undelivered_) {
    // The byte was already fed to printer_ when it was first offered; feeding it again would lay
    // it out twice.
    if (byte == *undelivered_) return deliverAll();
    giveUp();  // the fault was answered otherwise
  }
  if (!printer_.feed({&byte, 1})) {
    failureReport_ = cannotReach() + ": " + render::renderProblem(printer_) + "\n";
    return PrinterStatus::OutOfPaper;
  }
  if (atClose_ || printer_.lastPageOpen() || printer_.pages().size() == settled_) {
    return PrinterStatus::Ok;
  }
  undelivered_ = byte;
  return deliverAll();
}

void FormPrinter::close() {
  if (undelivered_) giveUp();
  if (atClose_ && printer_.pages().size() > settled_ && deliverAll() != PrinterStatus::Ok) {
    giveUp();
  }
}

PrinterStatus FormPrinter::deliverAll() {
  const PrinterStatus status = deliver();
  if (status != PrinterStatus::Ok) return status;
  settled_ = printer_.pages().size();
  undelivered_.reset();
  return PrinterStatus::Ok;
}

void FormPrinter::giveUp() {
  failureReport_ = deliveryError_;
  // This must come before settled_ moves, since the lost labels are the pages from settled_ on.
  keepLost(std::span(printer_.pages()).subspan(settled_), nextCell());
  undelivered_.reset();
  settled_ = printer_.pages().size();
}

void FormPrinter::keepLost(std::span<const render::Page> labels, size_t firstCell) {
  if (lost_.empty()) lostFirstCell_ = firstCell;
  lost_.insert(lost_.end(), labels.begin(), labels.end());
}

PrintingEnd FormPrinter::finish() {
  close();
  PrintingEnd end;
  // Each message keeps its line feed: "a\nb\n" becomes "a\n" and "b\n".
  for (size_t start = 0; start < failureReport_.size();) {
    const size_t feed = failureReport_.find('\n', start);
    const size_t next = feed == std::string::npos ? failureReport_.size() : feed + 1;
    end.messages.push_back(failureReport_.substr(start, next - start));
    start = next;
  }
  if (!lost_.empty())
    end.messages.push_back(saveLostLabels(lost_, sheet_, lostFirstCell_, options_));
  end.lost = !end.messages.empty();
  return end;
}

}  // namespace tarvin
