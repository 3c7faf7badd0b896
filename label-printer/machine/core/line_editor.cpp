#include "line_editor.h"

namespace tarvin {
namespace {

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBell = 7;
constexpr int kTabWidth = 8;

void echoText(ConsoleTerminal& console, const char* text) {
  for (; *text != 0; ++text)
    console.echo(static_cast<uint8_t>(*text));
}

// A stored character with the number of cells its echo took.
struct Typed {
  uint8_t character;
  int width;
};

// Echoes `character` as DOS shows it in a line: a tab as blanks to the next
// tab stop, another control character as ^ and its letter. Returns the width.
int echoTyped(ConsoleTerminal& console, uint8_t character) {
  if (character == kTab) {
    const int width = kTabWidth - console.cursorColumn() % kTabWidth;
    for (int k = 0; k < width; ++k)
      console.echo(' ');
    return width;
  }
  if (character < 32) {
    console.echo('^');
    console.echo(static_cast<uint8_t>(character + '@'));
    return 2;
  }
  console.echo(character);
  return 1;
}

}  // namespace

std::vector<uint8_t> editLine(ConsoleTerminal& console, size_t maxCharacters) {
  const int startColumn = console.cursorColumn();
  std::vector<Typed> line;
  for (;;) {
    const KeyStroke key = console.readKey();
    const uint8_t character = key.character;
    if (character == 0) continue;  // extended keys do not edit the line
    if (character == kReturn) {
      console.echo(kReturn);
      std::vector<uint8_t> text;
      text.reserve(line.size());
      for (const Typed& typed : line)
        text.push_back(typed.character);
      return text;
    }
    if (character == kCtrlC) {
      echoText(console, "^C\r\n");
      console.ctrlBreak();
      line.clear();
      continue;
    }
    if (character == kBackspace) {
      if (line.empty()) continue;
      for (int k = 0; k < line.back().width; ++k)
        echoText(console, "\b \b");
      line.pop_back();
      continue;
    }
    if (character == kEsc) {
      echoText(console, "\\\r\n");
      for (int k = 0; k < startColumn; ++k)
        console.echo(' ');
      line.clear();
      continue;
    }
    if (line.size() >= maxCharacters) {
      console.echo(kBell);
      continue;
    }
    line.push_back(Typed{character, echoTyped(console, character)});
  }
}

}  // namespace tarvin
