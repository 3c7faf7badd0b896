// How far a long run has come, on standard error when it is a terminal: after the first
// second, the percentage of an input file read so far, or the bytes read from a pipe. The
// line is erased before any other text goes to standard error, and at the end. It stands
// between the run and the DOS services, watching the reads of the input and the writes of
// the data, so that the coders know nothing of it.
#pragma once

#include <cstdint>
#include <string>

#include "dos_handles.h"

namespace kwendar {

// The progress line for `done` bytes read of an input of `size` bytes; a size of 0 or less
// is unknown (a pipe, a device, a file that tells no size).
std::string progressText(std::int64_t done, std::int64_t size);

class TerminalProgress final : public DosHandles {
 public:
  // Shows the reading of `input` through `dos`, counting the time from now.
  TerminalProgress(DosHandles& dos, DosHandle input);

  // Erases the line if it is shown.
  void erase();

  std::int32_t read(DosHandle handle, void* buffer, std::int32_t count) override;
  std::int32_t write(DosHandle handle, const void* buffer, std::int32_t count) override;
  int flush(DosHandle handle) override { return dos_.flush(handle); }
  int close(DosHandle handle) override { return dos_.close(handle); }
  DosHandle duplicate(DosHandle handle) override { return dos_.duplicate(handle); }
  int getTimeDate(DosHandle handle, DosTimeDate& stamp) override {
    return dos_.getTimeDate(handle, stamp);
  }
  int setTimeDate(DosHandle handle, DosTimeDate stamp) override {
    return dos_.setTimeDate(handle, stamp);
  }
  std::int64_t fileSize(DosHandle handle) override { return dos_.fileSize(handle); }
  bool isTerminal(DosHandle handle) override { return dos_.isTerminal(handle); }
  std::int64_t milliseconds() override { return dos_.milliseconds(); }
  std::string failureReason() override { return dos_.failureReason(); }
  void* obtainMemory(std::size_t bytes) override { return dos_.obtainMemory(bytes); }
  void releaseMemory(void* block) override { dos_.releaseMemory(block); }

 private:
  // Shows the line anew when the run is old enough and the last showing is not too recent.
  void refresh();

  DosHandles& dos_;
  DosHandle input_;
  std::int64_t size_;
  std::int64_t done_ = 0;
  std::int64_t start_;
  std::int64_t shownAt_ = 0;
  std::string shown_;  // the text on the line now; empty when nothing is shown
};

}  // namespace kwendar
