// The DOS handle services on POSIX file descriptors.
#pragma once

#include "dos_handles.h"

namespace kwendar {

// Passes its calls straight to the system and holds no buffer or other state. It closes no
// descriptor by itself, and a block from obtainMemory must go back through releaseMemory, which
// frees it.
class PosixDosHandles final : public DosHandles {
 public:
  std::int32_t read(DosHandle handle, void* buffer, std::int32_t count) override;
  std::int32_t write(DosHandle handle, const void* buffer, std::int32_t count) override;
  int close(DosHandle handle) override;
  DosHandle duplicate(DosHandle handle) override;
  int getTimeDate(DosHandle handle, DosTimeDate& stamp) override;
  int setTimeDate(DosHandle handle, DosTimeDate stamp) override;
  void* obtainMemory(std::size_t bytes) override;
  void releaseMemory(void* block) override;
};

}  // namespace kwendar
