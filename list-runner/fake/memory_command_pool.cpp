#include "memory_command_pool.h"

#include <algorithm>
#include <string>

namespace tovrik {

std::size_t MemoryCommandPool::Running() const {
  return static_cast<std::size_t>(std::count_if(
      commands_.begin(), commands_.end(), [](const Command& command) { return !command.ended; }));
}

DosResult<Ticket> MemoryCommandPool::Start(std::string_view program, std::string_view commandTail) {
  starts.emplace_back(commandTail);
  if (commandTail.find('\0') != std::string_view::npos) return {DosError::InvalidData, 0};
  if (std::find(dos_.programs.begin(), dos_.programs.end(), program) == dos_.programs.end()) {
    return {DosError::FileNotFound, 0};
  }
  if (noTemporaryFiles) return {DosError::OutputNotKept, 0};
  // Tickets follow the attempts, so that a test names a command by its place in `starts`.
  const Ticket ticket = static_cast<Ticket>(starts.size() - 1);
  commands_.push_back({ticket, std::string(commandTail)});
  events.push_back("start " + std::to_string(ticket));
  mostRunning = std::max(mostRunning, Running());
  mostHeld = std::max(mostHeld, commands_.size());
  return {DosError::None, ticket};
}

DosResult<EndedCommand> MemoryCommandPool::WaitForAny() {
  ++waits;
  if (waits == breakDuringWait) dos_.breakPressed = true;
  if (dos_.breakPressed) return {DosError::Interrupted, {}};
  const auto rank = [this](const Command& command) {
    return std::find(endOrder.begin(), endOrder.end(), command.ticket) - endOrder.begin();
  };
  Command* next = nullptr;
  for (Command& command : commands_) {
    if (!command.ended && (next == nullptr || rank(command) < rank(*next))) next = &command;
  }
  if (next == nullptr) return {DosError::GeneralFailure, {}};
  next->ended = true;
  events.push_back("end " + std::to_string(next->ticket));
  return {DosError::None, {next->ticket, dos_.ReturnCodeOf(next->tail)}};
}

void MemoryCommandPool::HandOver(Ticket ticket) {
  // A ticket that is unknown, still running or already handed over matches nothing and leaves the
  // pool as it was.
  const auto found = std::find_if(
      commands_.begin(), commands_.end(),
      [ticket](const Command& command) { return command.ticket == ticket && command.ended; });
  if (found == commands_.end()) return;
  handedOver.push_back(ticket);
  events.push_back("hand " + std::to_string(ticket));
  output += "out " + found->tail + "\n";
  errors += "err " + found->tail + "\n";
  commands_.erase(found);
}

void MemoryCommandPool::StopAll() {
  for (const Command& command : commands_) {
    (command.ended ? dropped : stopped).push_back(command.ticket);
    events.push_back("stop " + std::to_string(command.ticket));
  }
  commands_.clear();
}

}  // namespace tovrik
