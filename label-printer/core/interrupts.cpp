#include "interrupts.h"

namespace tarvin {
namespace {

Pc* attachedPc = nullptr;
ProgramSegments segments;

}  // namespace

ProgramSegments attachMachine(Pc& pc, std::span<const CodeEntry> codeEntries,
                              std::span<uint8_t> dataSegment) {
  attachedPc = &pc;
  segments = pc.load(codeEntries, dataSegment);
  return segments;
}

uint16_t callInterrupt(uint8_t number, const InterruptRegisters& in, InterruptRegisters& out) {
  // A working copy: the critical-error handler may run inside this call and
  // make calls of its own, and `in` and `out` may be the same record.
  InterruptRegisters registers = in;
  registers.carry = 0;
  attachedPc->interrupt(number, registers);
  out = registers;
  return out.carry;
}

const ProgramSegments& programSegments() {
  return segments;
}

uint8_t* resolveMemory(uint16_t segment, uint16_t offset, uint16_t length) {
  return attachedPc->resolve(segment, offset, length);
}

}  // namespace tarvin
