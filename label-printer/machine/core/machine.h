// The emulated PC under the label printer: DOS (INT 21h) and the BIOS video
// (INT 10h) and keyboard (INT 16h) services over devices, the host's service
// (INT 60h), real-mode memory, the interrupt vector table and DOS's
// critical-error and Ctrl-Break calls into the program.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devices.h"
#include "line_editor.h"
#include "pc.h"
#include "real_memory.h"
#include "text_screen.h"
#include "volume.h"

namespace tarvin {

struct MachineDevices {
  Keyboard& keyboard;
  Display& display;
  Printer& printer;
  Clock& clock;
};

class Machine : public Pc, private ConsoleTerminal {
 public:
  static constexpr int kMaxDrives = 8;
  // Exit status when Ctrl-C reaches DOS's own Ctrl-Break handler.
  static constexpr uint8_t kBreakExitStatus = 130;

  explicit Machine(MachineDevices devices);

  // Runs `program`, whose calls come into this machine, until it ends
  // through function 4Ch of INT 21h (or DOS ends it on Ctrl-Break) and
  // returns its exit status; nullopt when it returned instead.
  std::optional<uint8_t> run(const std::function<void()>& program);

  ProgramSegments load(std::span<const CodeEntry> codeEntries,
                       std::span<uint8_t> dataSegment) override;
  void interrupt(uint8_t number, InterruptRegisters& registers) override;
  uint8_t* resolve(uint16_t segment, uint16_t offset, uint16_t length) override;

  // Drive `index` (0 = A:) reads through `volume`; nullptr leaves the letter
  // unconfigured. The drive count is the highest configured letter.
  // `description` tells the user what the drive is on the host (its path).
  void setDrive(int index, std::unique_ptr<Volume> volume, std::string description = {});
  void setGrantedMemory(uint32_t bytes) { memory_.setGrantedMemory(bytes); }

  const TextScreen& screen() const { return screen_; }

 private:
  // The disk transfer area: the default one, PSP:0080h (there is no call to move it).
  static constexpr FarPointer kTransferArea{RealMemory::kPspSegment, 0x80};

  // Critical-error answers of the program's INT 24h handler.
  enum class Answer : uint8_t { Ignore = 0, Retry = 1, Fail };
  enum class DiskOutcome : uint8_t { Done, Ignored, Failed };

  // Thrown by function 4Ch (and DOS's own Ctrl-Break end) and caught only
  // by run(): how a program leaves from the depth of its calls.
  struct ProgramEnded {
    uint8_t status;
  };

  void video(InterruptRegisters& registers);
  void keyboardService(InterruptRegisters& registers);
  void dos(InterruptRegisters& registers);
  void hostService(InterruptRegisters& registers);

  // Console and printer (machine.cpp).
  void consoleOutput(uint8_t character);
  void directConsole(InterruptRegisters& registers);
  void printerOutput(uint8_t byte);
  void bufferedInput(InterruptRegisters& registers);
  void readFile(InterruptRegisters& registers);
  void getDate(InterruptRegisters& registers);
  Answer criticalError(uint8_t flags, uint8_t drive, uint8_t code);

  // ConsoleTerminal, for line entry.
  KeyStroke readKey() override;
  void echo(uint8_t character) override { screen_.teletype(character); }
  int cursorColumn() const override { return screen_.cursorColumn(); }
  void ctrlBreak() override;

  // Disks (machine_disk.cpp).
  int driveCount() const;
  Volume* drive(int index) const;
  template <typename Operation>
  DiskOutcome withRetries(int drive, uint8_t area, Operation operation);
  void selectDisk(InterruptRegisters& registers);
  void freeSpace(InterruptRegisters& registers);
  void searchVolumeLabel(InterruptRegisters& registers);
  void findFirst(InterruptRegisters& registers);
  void findNext(InterruptRegisters& registers);
  void continueSearch(uint8_t* record, InterruptRegisters& registers);

  Keyboard& keyboard_;
  Display& display_;
  Printer& printer_;
  Clock& clock_;
  RealMemory memory_;
  TextScreen screen_;
  std::array<std::unique_ptr<Volume>, kMaxDrives> drives_;
  std::array<std::string, kMaxDrives> driveDescriptions_;
  int currentDrive_ = 0;
  std::deque<uint8_t> heldInput_;  // the rest of a console line read through 3Fh
};

}  // namespace tarvin
