// The printer port PRN: over a host target: a file (appended to, created
// if missing), a character device or FIFO, or "|command" (bytes piped to a
// shell command, such as a raw print queue). Each byte is written as it
// comes. Faults become DOS critical-error codes: a target that cannot be
// opened or stays busy is not ready, a full device is out of paper, any other
// write failure is a write fault. A failed target is opened afresh at the
// next byte.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "devices.h"

namespace tarvin {

class PrinterPort : public Printer {
 public:
  static constexpr const char* kDefaultTarget = "tarvin.prn";

  explicit PrinterPort(std::string target,
                       std::chrono::milliseconds busyTimeout = std::chrono::seconds(10));
  ~PrinterPort() override;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  PrinterStatus write(uint8_t byte) override;
  // Closes the target; for a command, waits until it has read everything and ended.
  void close();

 private:
  bool open();
  bool openCommand(const std::string& command);

  std::string target_;
  std::chrono::milliseconds busyTimeout_;
  int fd_ = -1;
  pid_t command_ = -1;
};

}  // namespace tarvin
