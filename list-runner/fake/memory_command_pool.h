#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_pool.h"
#include "memory_dos.h"

namespace tovrik {

// Commands side by side in memory, for the logic's tests. The test decides the order in which
// running commands end: each command's ticket is its number in start order (from 0), and of the
// commands running, the one listed first in `endOrder` ends first (those not listed end in start
// order, after the listed ones). A command writes "out <tail>\n" to its output and
// "err <tail>\n" to its errors. It shares the programs that can run and the Ctrl-Break key with
// the MemoryDos it is given.
class MemoryCommandPool final : public CommandPool {
 public:
  explicit MemoryCommandPool(MemoryDos& dos) : dos_(dos) {}

  std::vector<Ticket> endOrder;
  // Ctrl-Break is pressed during the wait with this (1-based) number; 0 never.
  std::size_t breakDuringWait = 0;
  unsigned processors = 4;
  // No temporary file can be made: every start fails with OutputNotKept.
  bool noTemporaryFiles = false;

  // Every attempt to start a command, in order, those that failed included.
  std::vector<std::string> starts;
  // The tickets whose outputs were handed over, in order, and what they wrote.
  std::vector<Ticket> handedOver;
  std::string output;
  std::string errors;
  // The most commands that ran at the same time, and the most held (started and not yet handed
  // over or stopped).
  std::size_t mostRunning = 0;
  std::size_t mostHeld = 0;
  // The commands StopAll stopped while they ran, and the ended ones whose output it dropped.
  std::vector<Ticket> stopped;
  std::vector<Ticket> dropped;
  std::size_t waits = 0;
  // What happened, in order: "start N", "end N", "hand N", "stop N" (N the ticket).
  std::vector<std::string> events;

  DosResult<Ticket> Start(std::string_view program, std::string_view commandTail) override;
  DosResult<EndedCommand> WaitForAny() override;
  void HandOver(Ticket ticket) override;
  void StopAll() override;
  unsigned ProcessorCount() override { return processors; }

  // Commands started and not yet handed over or stopped.
  std::size_t Held() const { return commands_.size(); }

 private:
  struct Command {
    Ticket ticket;
    std::string tail;
    bool ended = false;
  };
  std::size_t Running() const;

  MemoryDos& dos_;
  std::vector<Command> commands_;
};

}  // namespace tovrik
