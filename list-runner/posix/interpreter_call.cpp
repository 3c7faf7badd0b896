/*
 * Turns a DOS command tail into shell arguments that point into the object's own buffers.
 */
#include "interpreter_call.h"

namespace tovrik {

namespace {
constexpr std::string_view kInterpreterSwitch = "/C ";
}

DosError InterpreterCall::Prepare(std::string_view program, std::string_view commandTail) {
  if (commandTail.starts_with(kInterpreterSwitch))
    commandTail.remove_prefix(kInterpreterSwitch.size());
  if (!CopyTerminated(program, path_) || program.empty()) return DosError::FileNotFound;
  // The shell would see the command end at its first NUL.
  if (commandTail.find('\0') != std::string_view::npos) return DosError::InvalidData;
  command_.assign(commandTail);
  // Set last, since assigning command_ may move its text.
  arguments_ = {path_.data(), switch_.data(), command_.data(), nullptr};
  return DosError::None;
}

}  // namespace tovrik
