// An in-memory provider of the DOS handle services, for tests. Files are byte vectors with
// a time stamp; handles 0, 1 and 2 start open on an empty input, an empty output and the
// error text, none of them regular files nor terminals. Faults are injected per handle by
// call number, each with the reason a system would give. The clock moves only when told.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos_handles.h"

namespace kwendar {

class FakeDosHandles final : public DosHandles {
 public:
  struct File {
    std::vector<std::uint8_t> bytes;
    DosTimeDate stamp;
    bool regular = true;  // devices and pipes are not
    bool terminal = false;
    bool refuseTimeDate = false;  // getTimeDate and setTimeDate give -1
  };

  // The reasons the fake gives for its injected faults.
  static constexpr const char* kReadFailure = "Input/output error";
  static constexpr const char* kWriteFailure = "No space left on device";

  FakeDosHandles();

  // Opens a new handle on `file`, positioned at its start.
  DosHandle open(std::shared_ptr<File> file);
  // The file behind an open handle, or nullptr.
  std::shared_ptr<File> file(DosHandle handle) const;
  bool isOpen(DosHandle handle) const { return handles_.count(handle) != 0; }
  // Everything written to standard error so far.
  std::string errorText() const;

  // The call-th read (or write) made on `handle`, counted from 1, gives -1.
  void failRead(DosHandle handle, int call) { faults_[handle].readError = call; }
  void failWrite(DosHandle handle, int call) { faults_[handle].writeError = call; }
  // The call-th write made on `handle` puts only `bytes` bytes out and reports that count.
  void shortWrite(DosHandle handle, int call, std::int32_t bytes) {
    faults_[handle].shortWrite = call;
    faults_[handle].shortWriteBytes = bytes;
  }
  // flush on `handle` gives -1 (the fake holds nothing back, so only this makes it fail).
  void failFlush(DosHandle handle) { faults_[handle].flushError = true; }
  // Every read on `handle` gives at most `bytes` bytes.
  void limitReads(DosHandle handle, std::int32_t bytes) { faults_[handle].readLimit = bytes; }
  // The call-th request for memory from now on, counted from 1, gives nullptr.
  void failMemory(int call) { memoryFault_ = call == 0 ? 0 : memoryCalls_ + call; }
  // Memory blocks obtained and not yet given back.
  int blocksInUse() const { return static_cast<int>(blocks_.size()); }
  // The number of the calls made so far.
  int readCalls(DosHandle handle) const;
  int writeCalls(DosHandle handle) const;
  // The clock reads `now`, and moves on by `step` at each reading.
  void setClock(std::int64_t now, std::int64_t step = 0) {
    clock_ = now;
    clockStep_ = step;
  }

  std::int32_t read(DosHandle handle, void* buffer, std::int32_t count) override;
  std::int32_t write(DosHandle handle, const void* buffer, std::int32_t count) override;
  int flush(DosHandle handle) override;
  int close(DosHandle handle) override;
  DosHandle duplicate(DosHandle handle) override;
  int getTimeDate(DosHandle handle, DosTimeDate& stamp) override;
  int setTimeDate(DosHandle handle, DosTimeDate stamp) override;
  std::int64_t fileSize(DosHandle handle) override;
  bool isTerminal(DosHandle handle) override;
  std::int64_t milliseconds() override;
  std::string failureReason() override { return reason_; }
  void* obtainMemory(std::size_t bytes) override;
  void releaseMemory(void* block) override;

 private:
  struct OpenFile {
    std::shared_ptr<File> file;
    std::size_t position = 0;
  };
  struct Faults {
    int readError = 0;
    int writeError = 0;
    bool flushError = false;
    int shortWrite = 0;
    std::int32_t shortWriteBytes = 0;
    std::int32_t readLimit = -1;
    int reads = 0;
    int writes = 0;
  };

  DosHandle lowestFreeHandle() const;
  // Records the reason of an injected fault; gives -1.
  int failed(const char* reason) {
    reason_ = reason;
    return -1;
  }

  // Duplicates share one OpenFile, and with it the position.
  std::map<DosHandle, std::shared_ptr<OpenFile>> handles_;
  std::map<DosHandle, Faults> faults_;
  std::map<void*, std::unique_ptr<std::uint8_t[]>> blocks_;
  int memoryFault_ = 0;
  int memoryCalls_ = 0;
  std::int64_t clock_ = 0;
  std::int64_t clockStep_ = 0;
  std::string reason_;
};

}  // namespace kwendar
