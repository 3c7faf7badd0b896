// The program's only way to the world: software interrupts into the PC it was
// loaded on, and far pointers into that PC's memory.
#pragma once

#include <cstdint>
#include <span>

#include "pc.h"

namespace tarvin {

class Program;

// Maps the program's code entries and data segment into its PC and records
// the segments it was loaded at.
void attachMachine(Program& program, std::span<const CodeEntry> codeEntries);

// Raises INT `number` with the registers of `in`, stores what the service
// left into `out` and returns the carry value.
uint16_t callInterrupt(Program& program, uint8_t number, const InterruptRegisters& in,
                       InterruptRegisters& out);

// The segments the program was loaded at.
const ProgramSegments& programSegments(const Program& program);

// `length` bytes of the PC's memory at segment:offset, or nullptr.
uint8_t* resolveMemory(Program& program, uint16_t segment, uint16_t offset, uint16_t length);

// The drive count DOS reports, without changing the current drive.
int16_t countDrives(Program& program);

}  // namespace tarvin
