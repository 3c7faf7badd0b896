// A CUPS scheduler of a test's own: cupsd with its configuration, socket, spool, state and
// logs in a folder of the test's scratch directory, reached through CUPS_SERVER=server(). No
// system scheduler is needed and nothing outside the folder is written.
//
// The scheduler runs its filters as the user lp, so the scratch directory and the folder are
// opened for others to pass through (not to list or write). It is stopped, bounded, when the
// fixture ends.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "program_run.h"

namespace dostest {

class PrintScheduler {
 public:
  // Starts the scheduler in `scratch`/cups and waits (bounded) for its socket.
  explicit PrintScheduler(const std::string& scratch);
  ~PrintScheduler();
  PrintScheduler(const PrintScheduler&) = delete;
  PrintScheduler& operator=(const PrintScheduler&) = delete;

  // Why the scheduler is not running; empty when it is.
  const std::string& problem() const { return problem_; }
  // The scheduler's socket, for CUPS_SERVER.
  const std::string& server() const { return socket_; }

  // The generic PostScript driver, and the PDF printer's (which takes any page size).
  static constexpr const char* kGenericDriver = "drv:///sample.drv/generic.ppd";
  static constexpr const char* kPdfPrinterDriver = "lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd";

  // Adds the enabled queue `name`, accepting jobs, whose device writes the file `output`,
  // with the driver `model`: the filters of either turn a PDF into PostScript through
  // pdftops and Ghostscript. "" when it was added, else why not.
  std::string addQueue(const std::string& name, const std::string& output,
                       const std::string& model = kGenericDriver);

  // Runs one of the system's administration programs (lpadmin, cupsdisable, cupsreject,
  // lpstat, ...) on this scheduler; `program` is its absolute path.
  ProgramRun administer(const std::string& program, const std::vector<std::string>& arguments);

  // Waits until no job is waiting or printing, at most `limit`; false when one still is.
  bool waitForJobs(std::chrono::milliseconds limit = std::chrono::seconds(30));

  // The scheduler's log, for failure messages.
  std::string log() const;

 private:
  std::string folder_;
  std::string socket_;
  std::string problem_;
  std::unique_ptr<Program> cupsd_;
};

}  // namespace dostest
