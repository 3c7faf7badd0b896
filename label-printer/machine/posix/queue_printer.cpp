/*
 * Draws finished labels as PDF and submits them to a CUPS queue, one job for a label or for a
 * sheet of them. deliver() takes the pages of printer_ from settled_ on and either sends each or
 * gathers them in onSheet_ until the sheet is full. Both ways end in sendJob(), which checks the
 * queue, creates the job, sends the document and looks whether the job was kept. A failure leaves
 * its text in deliveryError_ and the label unsettled, so the next call tries it again. close()
 * must run at the end, since a sheet that is not full is sent only there.
 */
#include "queue_printer.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "label_sheet.h"
#include "page_encoding.h"
#include "sheet_encoding.h"

namespace tarvin {
namespace {

constexpr const char* kJobTitle = "tarvin label";

// A failure the scheduler reports that goes away by itself or by the user's hand.
bool notReady(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
    case IPP_STATUS_ERROR_TEMPORARY:
      return true;
    default:
      return false;
  }
}

// "Custom.252x72pt": a page of the label's or paper's size.
std::string customMedia(double width, double height) {
  // Six significant digits without trailing zeros: 283.46457 becomes 283.465, and 72 stays 72.
  char media[64];
  std::snprintf(media, sizeof media, "Custom.%.6gx%.6gpt", width, height);
  return media;
}

// How long a scheduler that is there takes at most to answer a connection.
constexpr int kAnswerMilliseconds = 3000;

// "no print scheduler answers at ADDRESS; start one with: ..." when none does at the address
// CUPS_SERVER and the user's settings name, else empty.
std::string absentScheduler() {
  const char* server = cupsServer();
  // Connects only to see whether a scheduler answers; the connection is closed at once and no job
  // goes over it.
  http_t* connection = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    kAnswerMilliseconds, nullptr);
  if (connection != nullptr) {
    httpClose(connection);
    return "";
  }
  // A server name that starts with a slash is a local socket and has no port; another is shown as
  // in "localhost:631".
  const std::string address =
      server[0] == '/' ? server : std::string(server) + ":" + std::to_string(ippPort());
  return "no print scheduler answers at " + address + "; start one with: systemctl start cups";
}

// Owns the destination looked up, for one scope. An empty queue name asks for the default one.
// `dest` is null when nothing was found, and option() reads through it, so test it first.
struct Destination {
  explicit Destination(const std::string& queue)
      : dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(),
                              nullptr)) {}
  ~Destination() {
    if (dest != nullptr) cupsFreeDests(1, dest);
  }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  const char* option(const char* name) const {
    return cupsGetOption(name, dest->num_options, dest->options);
  }

  cups_dest_t* dest;
};

}  // namespace

QueuePrinter::QueuePrinter(std::string queue, std::optional<SheetChoice> sheet,
                           render::RenderLimits limits)
    : FormPrinter(limits, std::move(sheet)), queue_(std::move(queue)) {
  // The chosen start cell holds for the first sheet only; sendSheet() sets it to 1 for those after
  // it.
  if (sheet_) sheetStart_ = sheet_->start;
  shownQueue_ = queue_.empty() ? "the default queue" : queue_;
}

PrinterStatus QueuePrinter::deliver() {
  // settled_ moves on only after a label is sent or has its place on the sheet. When a full sheet
  // fails, its last label is taken off again, as the next call adds it anew and it would otherwise
  // be there twice.
  while (settled_ < printer_.pages().size()) {
    const render::Page& label = printer_.pages()[settled_];
    if (!sheet_) {
      const PrinterStatus status = sendLabel(label);
      if (status != PrinterStatus::Ok) return status;
    } else {
      onSheet_.push_back(label);
      // From start cell 3 on a sheet of 20, the 18th label fills it: 2 + 18 = 20. On stock with
      // one cell each label fills its sheet.
      if (sheetStart_ - 1 + onSheet_.size() == cellsPerSheet()) {
        const PrinterStatus status = sendSheet();
        if (status != PrinterStatus::Ok) {
          onSheet_.pop_back();  // taken again when the byte comes again
          return status;
        }
      }
    }
    ++settled_;
  }
  return PrinterStatus::Ok;
}

size_t QueuePrinter::nextCell() const {
  // With start cell 3 and two labels waiting, the next cell is 5.
  return sheet_ ? sheetStart_ + onSheet_.size() : 1;
}

size_t QueuePrinter::cellsPerSheet() const {
  // Needs sheet_ to be set; the callers test that first.
  return render::cellsInOrder(sheet_->stock).size();
}

PrinterStatus QueuePrinter::sendLabel(const render::Page& label) {
  std::vector<uint8_t> pdf;
  std::string error;
  if (!render::encodePdf({&label, 1}, options_, pdf, error)) {
    deliveryError_ = "cannot print to " + shownQueue_ + ": " + error + "\n";
    return PrinterStatus::WriteFault;
  }
  const render::LabelSize size = render::labelSizeOf(label, options_);
  return sendJob(pdf, size.width, size.height);
}

PrinterStatus QueuePrinter::sendSheet() {
  const render::SheetPlan plan = render::planSheets(
      sheet_->stock, render::labelSizesOf(onSheet_, options_), sheetStart_, true);
  std::vector<uint8_t> pdf;
  // Starts from the plan's error, so that a plan that failed is reported as it is and never
  // encoded.
  std::string error = plan.error;
  if (!error.empty() ||
      !render::encodeSheetsPdf(onSheet_, sheet_->stock, plan, options_, pdf, error)) {
    deliveryError_ = "cannot print to " + shownQueue_ + ": " + error + "\n";
    return PrinterStatus::WriteFault;
  }
  // Worked out before a success empties onSheet_ and resets sheetStart_. On a failure both stay as
  // they are, so the same sheet can be sent again or kept as lost.
  const size_t lastCell = sheetStart_ - 1 + onSheet_.size();
  const PrinterStatus status = sendJob(pdf, sheet_->stock.paperWidth, sheet_->stock.paperHeight);
  if (status == PrinterStatus::Ok) {
    lastCell_ = lastCell;
    onSheet_.clear();
    sheetStart_ = 1;
  }
  return status;
}

PrinterStatus QueuePrinter::sendJob(const std::vector<uint8_t>& pdf, double width, double height) {
  // The scheduler as CUPS_SERVER and the user's settings name it now.
  cupsSetServer(nullptr);
  const Destination destination(queue_);
  if (destination.dest == nullptr) {
    const std::string absent = absentScheduler();
    deliveryError_ = "cannot print to " + shownQueue_ + ": " +
                     (absent.empty() ? cupsLastErrorString() : absent) + "\n";
    return PrinterStatus::NotReady;
  }
  const std::string name = destination.dest->name;
  // The options come as text, the state as a number. One that the scheduler does not give is no
  // reason to refuse the queue.
  const char* state = destination.option("printer-state");
  const char* accepting = destination.option("printer-is-accepting-jobs");
  if ((state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED) ||
      (accepting != nullptr && std::strcmp(accepting, "true") != 0)) {
    deliveryError_ =
        "cannot print to " + name + ": the queue is " +
        (accepting != nullptr && std::strcmp(accepting, "true") != 0 ? "not accepting jobs"
                                                                     : "stopped") +
        "\n";
    return PrinterStatus::NotReady;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  // cupsAddOption() returns the new number of options, which the next call and cupsFreeOptions()
  // need.
  count = cupsAddOption("media", customMedia(width, height).c_str(), count, &options);
  count = cupsAddOption("print-scaling", "none", count, &options);
  count = cupsAddOption("fit-to-page", "false", count, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), kJobTitle, count, options);
  cupsFreeOptions(count, options);
  // Each step runs only if the one before it succeeded; a job number of 0 means that none was
  // created.
  bool sent = job != 0;
  sent = sent && cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, "label.pdf",
                                   CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
  sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(pdf.data()),
                                      pdf.size()) == HTTP_STATUS_CONTINUE;
  sent = sent && cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) == IPP_STATUS_OK;
  if (!sent) {
    // Read before cupsCancelJob2() below, which sets a status of its own.
    const ipp_status_t status = cupsLastError();
    const std::string absent = absentScheduler();
    deliveryError_ =
        "cannot print to " + name + ": " + (absent.empty() ? cupsLastErrorString() : absent) + "\n";
    // The job exists but its document did not arrive whole, so it is withdrawn before the label
    // can be offered again.
    if (job != 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
    return notReady(status) ? PrinterStatus::NotReady : PrinterStatus::WriteFault;
  }
  // A job the scheduler cancels at once is not printed.
  cups_job_t* jobs = nullptr;
  // Asks for the jobs of all users and in all states, because a cancelled job is no longer among
  // the active ones. If the listing fails or lacks the job, the job counts as sent.
  const int listed = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ALL);
  bool cancelled = false;
  for (int i = 0; i < listed; ++i) {
    if (jobs[i].id == job) {
      cancelled = jobs[i].state == IPP_JSTATE_CANCELED || jobs[i].state == IPP_JSTATE_ABORTED;
    }
  }
  cupsFreeJobs(listed, jobs);
  if (cancelled) {
    deliveryError_ =
        "cannot print to " + name + ": job " + std::to_string(job) + " was cancelled\n";
    return PrinterStatus::WriteFault;
  }
  // From here on, messages give the real name, also where "the default queue" stood.
  shownQueue_ = name;
  lastJob_ = job;
  return PrinterStatus::Ok;
}

std::string QueuePrinter::lastFormNotice() const {
  // A roll's label fills its sheet: it is sent at once.
  if (sheet_ && cellsPerSheet() > 1) {
    // With labels waiting, the last of them gives the cell: start 3 and one label is cell 3. An
    // empty onSheet_ means that the last label completed a sheet, whose cell lastCell_ keeps; 0
    // means none was sent yet.
    const size_t cell = onSheet_.empty() ? lastCell_ : sheetStart_ - 1 + onSheet_.size();
    if (cell == 0) return "";
    return "Label " + std::to_string(cell) + " of " + std::to_string(cellsPerSheet()) +
           " on the sheet for " + shownQueue_;
  }
  if (lastJob_ == 0) return "";
  return "Label sent to " + shownQueue_ + " (job " + std::to_string(lastJob_) + ")";
}

void QueuePrinter::close() {
  FormPrinter::close();
  if (!sheet_ || onSheet_.empty()) return;
  if (sendSheet() != PrinterStatus::Ok) {
    failureReport_ += "the sheet of " + std::to_string(onSheet_.size()) +
                      (onSheet_.size() == 1 ? " label" : " labels") +
                      " was not printed: " + deliveryError_;
    // The start cell goes along so that the saved sheet can have the same layout. Clearing
    // afterwards keeps a second close() from sending or reporting these labels again.
    keepLost(onSheet_, sheetStart_);
    onSheet_.clear();
  }
}

}  // namespace tarvin
