// The devices the emulated PC drives: keyboard, display, printer, clock and
// the way out of the program. The machine's DOS and BIOS logic runs over these
// interfaces, so the same logic serves the real program (posix/) and the
// tests (fake/), where faults are injected through the fake devices.
#pragma once

#include <cstdint>
#include <string>

namespace tarvin {

class TextScreen;

// One key as the BIOS keyboard service returns it: the character in AL, the
// scan code in AH. Extended keys have character 0.
struct KeyStroke {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key.
  virtual KeyStroke waitKey() = 0;
  // The next key if one is waiting, without waiting for it; false otherwise.
  virtual bool pollKey(KeyStroke& key) = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings what the user sees up to date with `screen`. The machine calls it
  // before it waits for a key.
  virtual void show(const TextScreen& screen) = 0;
};

// Results of handing one byte to the printer, as DOS critical-error codes.
enum class PrinterStatus : uint8_t {
  Ok = 0xFF,
  NotReady = 2,    // cannot be opened, absent or busy
  OutOfPaper = 9,  // no space left on the target
  WriteFault = 10  // any other write failure
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands over one byte, unbuffered.
  virtual PrinterStatus write(uint8_t byte) = 0;
  // Where the last completed form (ended by a form feed it took) went, for
  // the user: the target, and the page for a target that counts pages
  // ("labels.pdf (page 3)"); empty before the first, and from a printer that
  // does not tell.
  virtual std::string lastForm() const { return {}; }
  // The whole notice of the last completed form, from a printer that words
  // its own instead of naming a target; empty from the others.
  virtual std::string lastFormNotice() const { return {}; }
};

struct CalendarDate {
  int year = 1980;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate today() = 0;
};

}  // namespace tarvin
