// The PC as the label printer sees it: software interrupts into DOS and the
// BIOS, and real-mode memory addressed by segment and offset.
#pragma once

#include <cstdint>
#include <span>

namespace tarvin {

// Register image of one software-interrupt call. The first eight fields go
// into the processor registers and come back out; carry is output only.
struct InterruptRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  uint16_t carry = 0;
};

// An entry point in the program's code segment: what a vector that the
// program sets with function 25h points at. DOS calls `function` with the
// entry's `context` (the program it belongs to, which a handler has no other
// way to reach) and the registers it has at that moment, and takes back what
// the entry leaves in them (a critical-error handler answers in AL).
struct CodeEntry {
  void (*function)(void* context, InterruptRegisters& registers) = nullptr;
  void* context = nullptr;
};

// Where a loaded program lives in the machine's memory.
struct ProgramSegments {
  uint16_t psp = 0;   // program segment prefix; its word at offset 2 is the
                      // segment just past the memory DOS granted the program
  uint16_t code = 0;  // CS: the far address CS:k names entry k of the code table
  uint16_t data = 0;  // DS (= SS): the program's data segment, offset 0 upward
};

// The host's service to the program on INT 60h (one of the vectors DOS
// leaves to programs): what a drive letter and the printer stand for on the
// host, as text for the user. ES:DI receives the text in code page 437,
// NUL-terminated, in at most CX bytes; a longer text loses its front, which
// "..." stands in for. Carry is set when there is nothing to tell.
inline constexpr uint8_t kHostService = 0x60;
// AH = 00h: what drive DL (0 = A:) reads: an image, a device or a directory.
// Carry when no drive has that letter.
inline constexpr uint8_t kDescribeDrive = 0x00;
// AH = 01h: where the last form the printer completed (the one ended by the
// last form feed it took) went, with its page where the target counts pages.
// Carry before the first.
inline constexpr uint8_t kDescribeLastForm = 0x01;
// AH = 02h: why drive DL could not be read, where the host knows more than
// the critical-error code tells (a partition that is not there, an image to
// convert first). Carry when it knows nothing more, or there is no drive DL.
inline constexpr uint8_t kDescribeDriveFault = 0x02;
// AH = 03h: the whole notice of the last form, from a printer that words its
// own (a print queue: "Label sent to QUEUE (job 5)"). Carry from the others,
// whose forms are told with AH = 01h, and before the first.
inline constexpr uint8_t kDescribeLastFormNotice = 0x03;

class Pc {
 public:
  virtual ~Pc() = default;

  // Maps the program into memory: its code entries as the code segment and
  // `dataSegment` (the program's static data and stack, at most 64 KB) as its
  // data segment, and builds its program segment prefix.
  virtual ProgramSegments load(std::span<const CodeEntry> codeEntries,
                               std::span<uint8_t> dataSegment) = 0;

  // INT `number` with the processor registers in `registers`; on return they
  // hold the registers as the service left them and carry is 1 or 0.
  // Function 4Ch of INT 21h does not return: it ends the program, and the
  // machine that ran it returns the exit status.
  virtual void interrupt(uint8_t number, InterruptRegisters& registers) = 0;

  // The `length` bytes of real-mode memory at segment:offset, or nullptr when
  // not all of them are mapped.
  virtual uint8_t* resolve(uint16_t segment, uint16_t offset, uint16_t length) = 0;
};

}  // namespace tarvin
