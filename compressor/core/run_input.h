// The input of a run, read through one place that can take back bytes it gave: the bytes
// read to choose the direction are pushed back and then read again as the file's start.
#pragma once

#include <cstdint>

#include "dos_handles.h"
#include "file_format.h"

namespace kwendar {

class RunInput {
 public:
  RunInput(DosHandles& dos, DosHandle handle) : dos_(&dos), handle_(handle) {}

  // The services the later reads go through: a progress line put between once the run's
  // output is known, after the first bytes were read to name it.
  void readThrough(DosHandles& dos) { dos_ = &dos; }

  // Up to `count` bytes: the pushed-back ones first, then a read of the rest from the
  // handle. The count given (short only at the end of the input), or -1 when the read fails.
  std::int32_t read(void* buffer, std::int32_t count);
  // Makes the `count` bytes (at most a header's) the next ones read.
  void pushBack(const std::uint8_t* bytes, std::int32_t count);

 private:
  DosHandles* dos_;
  DosHandle handle_;
  std::uint8_t pushed_[kHeaderBytes] = {};
  std::int32_t pushedCount_ = 0;
};

}  // namespace kwendar
