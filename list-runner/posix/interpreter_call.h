#pragma once

#include <array>
#include <string>
#include <string_view>

#include "dos.h"
#include "terminated_text.h"

namespace tovrik {

// The argument vector that runs a DOS command tail ("/C command") through a POSIX shell, where
// the switch is spelt "-c".
class InterpreterCall {
 public:
  // FileNotFound: no program, or a path that does not fit; InvalidData: the command holds a NUL
  // byte.
  DosError Prepare(std::string_view program, std::string_view commandTail);

  const char* Path() const { return path_.data(); }
  char* const* Arguments() { return arguments_.data(); }

 private:
  PathBuffer path_{};
  std::string command_;
  std::array<char, 3> switch_ = {'-', 'c', '\0'};
  std::array<char*, 4> arguments_{};
};

}  // namespace tovrik
