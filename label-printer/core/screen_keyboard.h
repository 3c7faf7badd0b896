// The full-screen text interface: cursor, highlighted text, clearing, keys
// with the extended ones turned into one-byte codes, line input and console
// output. Rows and columns are 1-based.
#pragma once

#include <cstdint>

namespace tarvin {

class Program;

// Internal codes of the keys the program acts on.
namespace keycode {
inline constexpr uint16_t Backspace = 8;
inline constexpr uint16_t Return = 13;
inline constexpr uint16_t Esc = 27;
inline constexpr uint16_t Space = 32;
inline constexpr uint16_t Right = 28;
inline constexpr uint16_t Left = 29;
inline constexpr uint16_t Up = 30;
inline constexpr uint16_t Down = 31;
inline constexpr uint16_t F10 = 219;
inline constexpr uint16_t Unknown = 255;
}  // namespace keycode

// The menu frame's right-hand side, which the connector of a lowered format
// crosses: column 35, code page 437's double vertical line.
inline constexpr int kFrameRight = 35;
inline constexpr uint8_t kFrameVertical = 186;

// Screen attributes.
inline constexpr uint8_t kAttrNormal = 7;
inline constexpr uint8_t kAttrHighlight = 112;

struct ExtendedKey {
  uint8_t scanCode;  // 0 ends the table
  uint8_t code;
};
extern const ExtendedKey ExtendedKeyTable[];

void setCursor(Program& program, int row, int column);
void putAttrString(Program& program, int row, int column, const char* text, uint8_t attribute);
void clearScreen(Program& program);
void hideCursor(Program& program);
void showCursor(Program& program);
uint16_t readKey(Program& program);
void consolePutChar(Program& program, char c);
void consoleWrite(Program& program, const char* text);
void consolePutRaw(Program& program, uint8_t c);
void consolePrintf(Program& program, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The next key as the BIOS keyboard service gives it: the character in the
// low byte (0 for an extended key), the scan code in the high byte.
uint16_t waitKeyStroke(Program& program);

// One line of at most n - 1 characters typed at the cursor, echoed there and
// never beyond: Backspace takes back the last character, Return ends the
// line and returns `buffer` with it, terminated; Esc cancels the entry and
// returns nullptr with `buffer` as it was. Extended and control keys (Ctrl-C
// among them) and characters past the room are ignored.
char* readLine(Program& program, char* buffer, int n);

// Copies the terminated `source` to `destination` turning a-z into A-Z; the
// two may be the same buffer.
void upcaseCopy(char* destination, const char* source);

}  // namespace tarvin
