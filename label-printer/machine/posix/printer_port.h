// The printer port PRN: over a host target: a file (appended to, created
// if missing), a character device or FIFO, or "|command" (bytes piped to a
// shell command, such as a raw print queue). Each byte is written as it
// comes. Faults become DOS critical-error codes: a target that cannot be
// opened or stays busy is not ready, a full device or a file at the size
// limit is out of paper, any other write failure is a write fault. A failed
// target is opened afresh at the next byte.
//
// A command gets one form at a time: it is started at the first byte of a
// form, its input ends with the form feed, and the form is printed once the
// command has ended well. A command that fails, or ends before it has read
// the form, is a write fault; its status and the last lines of its error
// output are kept for failureReport().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "host_printer.h"

namespace tarvin {

class PrinterPort : public HostPrinter {
 public:
  static constexpr const char* kDefaultTarget = "tarvin.prn";

  explicit PrinterPort(std::string target,
                       std::chrono::milliseconds busyTimeout = std::chrono::seconds(10));
  ~PrinterPort() override;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  PrinterStatus write(uint8_t byte) override;
  // The target as it was given, once a form feed has gone to it.
  std::string lastForm() const override;
  // Closes the target; a command gets the end of its input and is waited for.
  void close() override;
  // How the last print command that failed ended and the last lines of its
  // error output; empty when none did.
  const std::string& failureReport() const override { return failureReport_; }
  // Also tells of a label of which the target did not take every byte, and saves the labels
  // given up so (a print command's that failed too) to a PDF.
  PrintingEnd finish() override;

 private:
  // Hands `byte` to the target.
  PrinterStatus offer(uint8_t byte);
  bool open();
  bool startCommand();
  // Ends the command's input and waits for it, at most `limit` (negative:
  // without limit). Ok when it ended with status 0 and had read all it was
  // given (not `endedEarly`), NotReady while it runs on, WriteFault when it
  // failed, which failureReport() then tells.
  PrinterStatus finishCommand(std::chrono::milliseconds limit, bool endedEarly = false);
  // Reads what the command wrote to its error output so far.
  void collectErrors();
  void noteFailure(int waitStatus);

  std::string target_;
  std::chrono::milliseconds busyTimeout_;
  int fd_ = -1;
  pid_t command_ = -1;
  int commandErrors_ = -1;  // read end of the command's standard error
  std::string errorTail_;   // the end of what it wrote there
  bool formFed_ = false;    // a form feed has reached the target
  std::string failureReport_;
  // Notes that the byte the target did not take was given up, and with it its label.
  void dropFaulted();

  std::optional<uint8_t> faulted_;     // the byte the target did not take, until it does
  std::optional<size_t> faultedPage_;  // the page of drawn_ it was on
  bool labelDropped_ = false;          // a byte of a label was given up
  std::string faultReason_;            // why the target last did not take a byte
  // The bytes laid out as the printer prints them, for the labels given up: these are drawn
  // into a PDF at the end (lost_labels.h). False once there is more than can be drawn.
  render::EscpPrinter drawn_;
  bool drawing_ = true;
  std::vector<size_t> lostPages_;  // of drawn_, in order
};

}  // namespace tarvin
