#include "form_printer.h"

#include "render_file.h"

namespace tarvin {

PrinterStatus FormPrinter::write(uint8_t byte) {
  if (undelivered_) {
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
  undelivered_.reset();
  settled_ = printer_.pages().size();
}

}  // namespace tarvin
