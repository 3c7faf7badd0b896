// The program's only way to the world: software interrupts into the PC it was
// loaded on, and far pointers into that PC's memory.
#pragma once

#include <cstdint>
#include <span>

#include "pc.h"

namespace tarvin {

// Maps the program's code entries and data segment into `pc` and makes it
// the PC that every later call reaches.
ProgramSegments attachMachine(Pc& pc, std::span<const CodeEntry> codeEntries,
                              std::span<uint8_t> dataSegment);

// Raises INT `number` with the registers of `in`, stores what the service
// left into `out` and returns the carry value.
uint16_t callInterrupt(uint8_t number, const InterruptRegisters& in, InterruptRegisters& out);

// The segments the program was loaded at.
const ProgramSegments& programSegments();

// `length` bytes of the PC's memory at segment:offset, or nullptr.
uint8_t* resolveMemory(uint16_t segment, uint16_t offset, uint16_t length);

}  // namespace tarvin
