/*
 * Sends label text to the printer byte by byte through DOS interrupt 21h.
 */
#include "printer_stream.h"

#include "interrupts.h"

namespace tarvin {

PrinterStream openPrinterStream() {
  return PrinterStream{1, 0};
}

void printByte(Program& program, const PrinterStream& stream, uint8_t byte) {
  // Tested for each byte, so dropOutput set during one byte's printer fault silences the rest of
  // the same text.
  if (!stream.isOpen || stream.dropOutput) return;
  InterruptRegisters in;
  in.ax = 0x0500;
  in.dx = byte;
  InterruptRegisters out;
  callInterrupt(program, 0x21, in, out);
}

void printText(Program& program, const PrinterStream& stream, const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') printByte(program, stream, '\r');
    printByte(program, stream, static_cast<uint8_t>(*text));
  }
}

}  // namespace tarvin
