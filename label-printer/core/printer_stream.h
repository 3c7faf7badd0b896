// The output stream on the printer device PRN:. Every byte goes to DOS
// function 05h on its own, unbuffered; printer faults surface as DOS critical
// errors during that call, so the writes report nothing.
#pragma once

#include <cstdint>

namespace tarvin {

class Program;

struct PrinterStream {
  int16_t isOpen;
  // Set when a printer fault was answered with start over or quit: the rest
  // of the label, and of the reset sequence, is dropped without going to
  // DOS. Cleared when the main loop starts over.
  int16_t dropOutput;
};

// Opens the stream on PRN:. Nothing is checked here: a printer that cannot
// take output raises its fault at the first byte.
PrinterStream openPrinterStream();

// Sends the terminated text, a carriage return before each line feed.
void printText(Program& program, const PrinterStream& stream, const char* text);

// Sends one byte unchanged.
void printByte(Program& program, const PrinterStream& stream, uint8_t byte);

}  // namespace tarvin
