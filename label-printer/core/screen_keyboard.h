// The full-screen text interface: cursor, highlighted text, clearing, keys
// with the extended ones turned into one-byte codes, line input and console
// output. Rows and columns are 1-based.
#pragma once

#include <cstdint>

namespace tarvin {

// Internal codes of the keys the program acts on.
namespace keycode {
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

// Screen attributes.
inline constexpr uint8_t kAttrNormal = 7;
inline constexpr uint8_t kAttrHighlight = 112;

struct ExtendedKey {
  uint8_t scanCode;  // 0 ends the table
  uint8_t code;
};
extern const ExtendedKey ExtendedKeyTable[];

// DOS buffered keyboard input record (function 0Ah): the room DOS may fill,
// the count it filled, then the characters and the carriage return.
struct LineInput {
  uint8_t room;
  uint8_t length;
  char text[256];
};

void setCursor(int row, int column);
void putAttrString(int row, int column, const char* text, uint8_t attribute);
void clearScreen();
void hideCursor();
void showCursor();
uint16_t readKey();
void consolePutChar(char c);
void consoleWrite(const char* text);
void consolePutRaw(uint8_t c);
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line of at most n - 1 characters from standard input into `buffer`,
// terminated. Further characters of the line are neither echoed nor kept.
void readLine(char* buffer, int n);

// Copies the terminated `source` to `destination` turning a-z into A-Z; the
// two may be the same buffer.
void upcaseCopy(char* destination, const char* source);

}  // namespace tarvin
