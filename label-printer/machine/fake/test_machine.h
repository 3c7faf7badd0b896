// The label printer's PC for tests: the real machine logic over fake devices.
// Keys come from a script; one that runs out never waits: under runToExit it
// ends the run with a failure text, outside a run it throws std::logic_error with
// the screen. The
// screen is read back as rows of code page 437 bytes with their attributes,
// the printer captures its bytes, counts its forms as pages and fails on
// request, and the date is fixed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine.h"
#include "pc_keys.h"

namespace tarvin {

namespace keys {
inline constexpr KeyStroke Up = pckeys::Up;
inline constexpr KeyStroke Down = pckeys::Down;
inline constexpr KeyStroke Left = pckeys::Left;
inline constexpr KeyStroke Right = pckeys::Right;
inline constexpr KeyStroke Home = pckeys::Home;
inline constexpr KeyStroke End = pckeys::End;
inline constexpr KeyStroke PgUp = pckeys::PgUp;
inline constexpr KeyStroke PgDn = pckeys::PgDn;
inline constexpr KeyStroke Ins = pckeys::Ins;
inline constexpr KeyStroke Del = pckeys::Del;
inline constexpr KeyStroke CtrlLeft = pckeys::CtrlLeft;
inline constexpr KeyStroke CtrlRight = pckeys::CtrlRight;
inline constexpr KeyStroke CtrlHome = pckeys::CtrlHome;
inline constexpr KeyStroke CtrlEnd = pckeys::CtrlEnd;
inline constexpr KeyStroke Return = pckeys::Return;
inline constexpr KeyStroke Esc = pckeys::Esc;
inline constexpr KeyStroke Space = pckeys::Space;
inline constexpr KeyStroke Backspace = pckeys::Backspace;
inline constexpr KeyStroke CtrlC = pckeys::CtrlC;
constexpr KeyStroke F(int n) {
  return pckeys::function(n);
}
inline KeyStroke character(char c) {
  return pckeys::forCharacter(static_cast<uint8_t>(c));
}
}  // namespace keys

class TestMachine;

// Everything a finished run left behind. rows[0] is screen row 1.
struct ProgramRun {
  bool exited = false;  // ended through INT 21h function 4Ch
  int status = -1;      // its exit status
  std::string failure;  // why it did not end through 4Ch, else empty
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attributes;
  std::vector<uint8_t> printed;
  int cursorRow = 0;  // 1-based
  int cursorColumn = 0;
  bool cursorVisible = false;
};

// Runs `program` on `machine` until it ends through 21h/4Ch, returns or runs
// out of keys; the machine keeps what the run left.
ProgramRun runToExit(TestMachine& machine, const std::function<void(Pc&)>& program);

class TestMachine : public Pc {
 public:
  // 80x25 blanks with attribute 7, the date 1987-03-15, a healthy printer,
  // no drives, all 64 KB of the data segment granted.
  TestMachine();
  ~TestMachine() override;

  ProgramSegments load(std::span<const CodeEntry> codeEntries,
                       std::span<uint8_t> dataSegment) override;
  void interrupt(uint8_t number, InterruptRegisters& registers) override;
  uint8_t* resolve(uint16_t segment, uint16_t offset, uint16_t length) override;

  // Keyboard script, consumed in order by INT 16h and console input.
  void pressKeys(std::initializer_list<KeyStroke> keys);
  void typeLine(std::string_view text);  // the characters, then Return
  // Runs when the keyboard reaches this point of the script.
  void then(std::function<void(TestMachine&)> action);
  // Keys and actions of the script not reached yet.
  size_t scriptLeft() const;

  // Drive `letter` reads through `volume`: a fake, for injected faults, or a
  // host volume for real images and directories. `description` is what the
  // host service tells of it.
  void setDrive(char letter, std::unique_ptr<Volume> volume, std::string description = {});
  void setDate(int year, int month, int day);
  void setGrantedMemory(uint32_t bytes);
  // The printer fails that byte (0-based, counting accepted bytes) and every
  // later one with `errorCode` (2, 9 or 10) until clearPrinterFault().
  void failPrinterAt(size_t byteIndex, uint8_t errorCode);
  void clearPrinterFault();
  // The printer counts its forms as pages: its last form is described as
  // "<name> (page n)" ("printer" unless set here).
  void setPrinterName(std::string name);
  // The printer words its own notice of each form: "<notice> (job n)".
  void setPrinterNotice(std::string notice);

  const std::vector<uint8_t>& printed() const;
  std::string row(int row) const;                // 1-based, 80 bytes
  uint8_t attribute(int row, int column) const;  // 1-based
  int cursorRow() const;                         // 1-based
  int cursorColumn() const;
  bool cursorVisible() const;
  // The whole screen, one row per line, for failure messages.
  std::string screenText() const;

 private:
  friend ProgramRun runToExit(TestMachine& machine, const std::function<void(Pc&)>& program);
  class Devices;

  ProgramRun snapshot() const;

  std::unique_ptr<Devices> devices_;
  std::unique_ptr<Machine> machine_;
  bool running_ = false;  // inside runToExit
};

}  // namespace tarvin
