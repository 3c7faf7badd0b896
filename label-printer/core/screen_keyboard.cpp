/*
 * Drives the display through BIOS interrupt 10h, the keyboard through interrupt 16h and plain
 * console output through DOS interrupt 21h. Formatted text passes from consolePrintf through
 * consoleWrite and consolePutChar to DOS one character at a time, at the cursor that setCursor
 * placed. Both readers build on waitKeyStroke: readKey for single keys, readLine for a typed line
 * with its own echo. hideCursor and showCursor share the saved cursor shape, so hideCursor has to
 * run first.
 */
#include "screen_keyboard.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "data_segment.h"
#include "interrupts.h"

namespace tarvin {
namespace {

uint16_t hiLo(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>(high << 8 | low);
}

InterruptRegisters video(Program& program, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                         uint16_t dx = 0) {
  InterruptRegisters in;
  in.ax = ax;
  in.bx = bx;
  in.cx = cx;
  in.dx = dx;
  InterruptRegisters out;
  callInterrupt(program, 0x10, in, out);
  return out;
}

void dosCall(Program& program, uint8_t function, uint8_t dl) {
  InterruptRegisters in;
  in.ax = hiLo(function, 0);
  in.dx = dl;
  InterruptRegisters out;
  callInterrupt(program, 0x21, in, out);
}

}  // namespace

// Maps scan codes of keys without a character to the codes readKey reports. The entry with scan
// code 0 ends the search and yields 255 for keys not listed.
const ExtendedKey ExtendedKeyTable[] = {
    {72, 30},  {80, 31},   {75, 29},   {77, 28},  {71, 200}, {79, 201},  {73, 202},
    {81, 203}, {119, 204}, {117, 205}, {82, 206}, {83, 207}, {115, 209}, {116, 208},
    {59, 210}, {60, 211},  {61, 212},  {62, 213}, {63, 214}, {64, 215},  {65, 216},
    {66, 217}, {67, 218},  {68, 219},  {0, 255},
};

// Rows and columns count from 1, while the BIOS counts from 0: row 3, column 45 is sent as 2 and
// 44. A 0 keeps the current row or column.
void setCursor(Program& program, int row, int column) {
  if (row == 0 || column == 0) {
    InterruptRegisters current = video(program, hiLo(0x03, 0));
    if (row == 0) row = (current.dx >> 8) + 1;
    if (column == 0) column = (current.dx & 0xFF) + 1;
  }
  video(program, hiLo(0x02, 0), 0, 0,
        hiLo(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1)));
}

// Function 09h does not move the cursor, so it is placed again for each character and finally set
// back to the start.
void putAttrString(Program& program, int row, int column, const char* text, uint8_t attribute) {
  for (int k = 0; text[k] != '\0'; ++k) {
    setCursor(program, row, column + k);
    video(program, hiLo(0x09, static_cast<uint8_t>(text[k])), attribute, 1);
  }
  setCursor(program, row, column);
}

void clearScreen(Program& program) {
  video(program, hiLo(0x06, 0), hiLo(kAttrNormal, 0), 0, hiLo(35, 79));
}

void hideCursor(Program& program) {
  // Hiding twice without showCursor in between would save the hidden shape, and the cursor would
  // then stay invisible.
  program.data.savedCursorShape = video(program, hiLo(0x03, 0)).cx;
  video(program, hiLo(0x01, 0), 0, program.data.savedCursorShape | 0x2000);
}

void showCursor(Program& program) {
  video(program, hiLo(0x01, 0), 0, program.data.savedCursorShape);
}

uint16_t waitKeyStroke(Program& program) {
  InterruptRegisters in;
  InterruptRegisters out;
  in.ax = 0;
  callInterrupt(program, 0x16, in, out);
  return out.ax;
}

uint16_t readKey(Program& program) {
  const uint16_t stroke = waitKeyStroke(program);
  uint8_t character = stroke & 0xFF;
  if (character != 0) return character;
  uint8_t scanCode = stroke >> 8;
  const ExtendedKey* key = ExtendedKeyTable;
  while (key->scanCode != scanCode && key->scanCode != 0)
    ++key;
  return key->code;
}

void consolePutChar(Program& program, char c) {
  if (c == '\n') dosCall(program, 0x02, '\r');
  dosCall(program, 0x02, static_cast<uint8_t>(c));
}

void consoleWrite(Program& program, const char* text) {
  for (; *text != '\0'; ++text)
    consolePutChar(program, *text);
}

// Function 06h takes 255 as a request for input, so c must be another value.
void consolePutRaw(Program& program, uint8_t c) {
  dosCall(program, 0x06, c);
}

void consolePrintf(Program& program, const char* format, ...) {
  char line[135];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  consoleWrite(program, line);
}

char* readLine(Program& program, char* buffer, int n) {
  // Typing is kept apart from buffer, so Esc leaves the old contents alone. For a 12-byte buffer
  // room is 11, which leaves space for the NUL.
  char typed[256];
  const int room = std::min<int>(n - 1, sizeof typed);
  int length = 0;
  for (;;) {
    const uint8_t character = waitKeyStroke(program) & 0xFF;
    switch (character) {
      case keycode::Return:
        std::memcpy(buffer, typed, static_cast<size_t>(length));
        buffer[length] = '\0';
        return buffer;
      case keycode::Esc:
        return nullptr;
      case keycode::Backspace:
        if (length > 0) {
          --length;
          consoleWrite(program, "\b \b");
        }
        break;
      default:
        // Keys without a character arrive as 0 and are ignored, as is typing beyond the room.
        if (character >= ' ' && length < room) {
          typed[length++] = static_cast<char>(character);
          consolePutChar(program, static_cast<char>(character));
        }
        break;
    }
  }
}

void upcaseCopy(char* destination, const char* source) {
  do {
    char c = *source;
    *destination++ = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  } while (*source++ != '\0');
}

}  // namespace tarvin
