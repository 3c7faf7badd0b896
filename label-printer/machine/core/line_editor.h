// DOS's console line entry, shared by buffered input (0Ah) and reads of
// standard input from the console (3Fh): characters echo at the cursor,
// Backspace erases the last one, Esc abandons the line and starts a new one
// below, Ctrl-C echoes ^C and raises Ctrl-Break before the entry starts
// again, and a full line takes no more characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices.h"

namespace tarvin {

class ConsoleTerminal {
 public:
  virtual ~ConsoleTerminal() = default;
  virtual KeyStroke readKey() = 0;
  virtual void echo(uint8_t character) = 0;  // teletype output
  virtual int cursorColumn() const = 0;      // 0-based
  virtual void ctrlBreak() = 0;              // INT 23h; returns when the program goes on
};

// Reads one line of at most `maxCharacters`, ended by Return, which is not
// stored and echoes as a carriage return only.
std::vector<uint8_t> editLine(ConsoleTerminal& console, size_t maxCharacters);

}  // namespace tarvin
