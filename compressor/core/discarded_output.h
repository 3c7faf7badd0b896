// The DOS services of a run that only checks its input (-t): everything goes to the host's
// services, except that standard output, where the decoded bytes go, takes them and keeps
// nothing, and is never closed, stamped or taken for a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "dos_handles.h"

namespace kwendar {

class DiscardedOutput final : public DosHandles {
 public:
  explicit DiscardedOutput(DosHandles& dos) : dos_(dos) {}

  std::int32_t read(DosHandle handle, void* buffer, std::int32_t count) override {
    return dos_.read(handle, buffer, count);
  }
  std::int32_t write(DosHandle handle, const void* buffer, std::int32_t count) override {
    return handle == kStandardOutput ? count : dos_.write(handle, buffer, count);
  }
  int flush(DosHandle handle) override {
    return handle == kStandardOutput ? 0 : dos_.flush(handle);
  }
  int close(DosHandle handle) override {
    return handle == kStandardOutput ? 0 : dos_.close(handle);
  }
  DosHandle duplicate(DosHandle handle) override {
    return handle == kStandardOutput ? kStandardOutput : dos_.duplicate(handle);
  }
  int getTimeDate(DosHandle handle, DosTimeDate& stamp) override {
    return dos_.getTimeDate(handle, stamp);
  }
  int setTimeDate(DosHandle handle, DosTimeDate stamp) override {
    return handle == kStandardOutput ? 0 : dos_.setTimeDate(handle, stamp);
  }
  std::int64_t fileSize(DosHandle handle) override {
    return handle == kStandardOutput ? -1 : dos_.fileSize(handle);
  }
  bool isTerminal(DosHandle handle) override {
    return handle != kStandardOutput && dos_.isTerminal(handle);
  }
  std::int64_t milliseconds() override { return dos_.milliseconds(); }
  std::string failureReason() override { return dos_.failureReason(); }
  void* obtainMemory(std::size_t bytes) override { return dos_.obtainMemory(bytes); }
  void releaseMemory(void* block) override { dos_.releaseMemory(block); }

 private:
  DosHandles& dos_;
};

}  // namespace kwendar
