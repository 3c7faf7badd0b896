// A program's view of the test machine: a loaded data segment, an INT 24h
// and an INT 23h entry that record their calls, and short ways to raise
// interrupts and read memory.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_machine.h"

namespace tarvin {

class MachineFixture : public ::testing::Test {
 protected:
  // The critical-error entry: records AX and DI, then answers what
  // `answerCriticalError` returns (ignore when unset).
  static inline std::vector<InterruptRegisters> criticalErrors;
  static inline std::function<uint8_t(InterruptRegisters&)> answerCriticalError;
  static inline int breaks = 0;

  static void criticalErrorEntry(void*, InterruptRegisters& r) {
    criticalErrors.push_back(r);
    const uint8_t answer = answerCriticalError ? answerCriticalError(r) : 0;
    r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | answer);
  }
  static void breakEntry(void*, InterruptRegisters&) { ++breaks; }

  void SetUp() override {
    criticalErrors.clear();
    answerCriticalError = nullptr;
    breaks = 0;
    segments = machine.load(entries, data);
  }

  // Points INT 23h and INT 24h at the recording entries, as a program does.
  void installHandlers() {
    call(0x21, {.ax = 0x2523, .dx = 0, .ds = segments.code});
    call(0x21, {.ax = 0x2524, .dx = 1, .ds = segments.code});
  }

  InterruptRegisters call(uint8_t number, InterruptRegisters r) {
    machine.interrupt(number, r);
    return r;
  }
  InterruptRegisters dos(uint16_t ax, InterruptRegisters r = {}) {
    r.ax = ax;
    return call(0x21, r);
  }

  // Puts `text` and a terminating zero at data offset `offset`.
  uint16_t putString(uint16_t offset, const std::string& text) {
    std::memcpy(&data[offset], text.c_str(), text.size() + 1);
    return offset;
  }
  // Writes text through DOS function 02h.
  void print(const std::string& text) {
    for (char c : text)
      dos(0x0200, {.dx = static_cast<uint8_t>(c)});
  }
  uint8_t* dta() {
    const InterruptRegisters r = dos(0x2F00);
    return machine.resolve(r.es, r.bx, 43);
  }

  TestMachine machine;
  std::array<uint8_t, 4096> data{};
  std::array<CodeEntry, 2> entries{CodeEntry{&breakEntry}, CodeEntry{&criticalErrorEntry}};
  ProgramSegments segments;
};

}  // namespace tarvin
