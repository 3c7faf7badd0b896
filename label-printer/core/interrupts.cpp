#include "interrupts.h"

#include "data_segment.h"

namespace tarvin {

void attachMachine(Program& program, std::span<const CodeEntry> codeEntries) {
  program.segments = program.pc().load(
      codeEntries,
      std::span<uint8_t>(reinterpret_cast<uint8_t*>(&program.data), sizeof program.data));
}

uint16_t callInterrupt(Program& program, uint8_t number, const InterruptRegisters& in,
                       InterruptRegisters& out) {
  // A working copy: the critical-error handler may run inside this call and
  // make calls of its own, and `in` and `out` may be the same record.
  InterruptRegisters registers = in;
  registers.carry = 0;
  program.pc().interrupt(number, registers);
  out = registers;
  return out.carry;
}

const ProgramSegments& programSegments(const Program& program) {
  return program.segments;
}

uint8_t* resolveMemory(Program& program, uint16_t segment, uint16_t offset, uint16_t length) {
  return program.pc().resolve(segment, offset, length);
}

int16_t countDrives(Program& program) {
  InterruptRegisters in;
  InterruptRegisters out;
  in.ax = 0x1900;
  callInterrupt(program, 0x21, in, out);
  in.ax = 0x0E00;
  in.dx = out.ax & 0xFF;
  callInterrupt(program, 0x21, in, out);
  return static_cast<int16_t>(out.ax & 0xFF);
}

}  // namespace tarvin
