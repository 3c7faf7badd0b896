// The text commands beyond the basic set as a table: where each puts the last character
// printed, how tall it is, its style, and which character it is (national sets, the italic
// and control halves of the upper codes); then the vertical tabs and the perforation skip
// across forms.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "escp_printer.h"
#include "national_sets.h"
#include "stream_bytes.h"

namespace tarvin::render {
namespace {

constexpr int32_t kInch = kUnitsPerInch;
// Ten characters an inch, the default pitch, so a column number times kPica gives an x in the
// expected values.
constexpr int32_t kPica = kInch / 10;
// The default line spacing, six lines an inch: n line feeds from the top of a form expect top to
// be n * kSixth.
constexpr int32_t kSixth = kInch / 6;
// The height of a plain character. ESC 0 sets a line spacing of the same 1/8 inch, which is why
// one case below gives a line position in kFull.
constexpr int32_t kFull = kInch / 8;

// The escape byte stands in a literal of its own because a hex escape takes in all hex digits
// after it: "\x1b" joined to a C would read as one number. A command given as a literal ends at
// its first NUL, so zero parameters are added with bytes(). A digit in the command, as in "t0",
// sends the character '0', not the value 0.
std::string esc(std::string_view command) {
  std::string text = "\x1b";
  text += command;
  return text;
}

// The last character printed: where, how, and as what.
struct Printed {
  // x and top come first so that the table can write {5 * kPica, 0} for a plain X. They are in the
  // printer's units, measured to the character's left and top.
  int32_t x;
  int32_t top;
  int32_t height = kFull;
  uint16_t style = 0;
  // A Unicode character where the national set replaces the code, otherwise the code itself: 0x9C
  // from the upper half is expected as 0x9C, not as the sign it prints.
  char32_t character = U'X';  // as the printer prints it
  size_t page = 1;
  bool letterQuality = false;
  // All fields are compared, so a case also checks what it leaves out: a style left switched on or
  // an unexpected second page fails it.
  bool operator==(const Printed&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages. The stream
// goes back to decimal after the character, or the page number would come out in hex.
void PrintTo(const Printed& p, std::ostream* out) {
  *out << "{x " << p.x << ", top " << p.top << ", height " << p.height << ", style " << p.style
       << ", character U+" << std::hex << static_cast<uint32_t>(p.character) << std::dec
       << ", page " << p.page << ", letter quality " << p.letterQuality << "}";
}

// A new printer takes the whole stream in one feed, so no setting carries over from one case to
// the next. The answer is the last character of the last run on the last page.
Printed lastPrinted(std::string_view stream) {
  EscpPrinter printer;
  EXPECT_TRUE(printer.feed(asBytes(stream)));
  // The position -1, -1 cannot be mistaken for a printed character. The case that sends only
  // packed raster rows expects it, as skipped graphics leave no run behind.
  if (printer.pages().empty() || printer.pages().back().runs.empty()) return Printed{-1, -1};
  const Page& page = printer.pages().back();
  const GlyphRun& run = page.runs.back();
  // The cast keeps codes above 127 positive where char is signed: 0xC1 must stay 193.
  const auto code = static_cast<uint8_t>(page.textOf(run).back());
  // The run keeps the code as sent together with its character set, so the national sign is looked
  // up here. A result of 0 means that the set leaves this code alone.
  const char32_t national = nationalCharacter(run.characterSet, code);
  // A run stores the x of its first character, so the last one lies count - 1 advances further on.
  // Three pica characters from 0 put the last at 2 * kPica, as in the ESC 6 case.
  return Printed{.x = run.x + static_cast<int32_t>(run.count - 1) * run.advance,
                 .top = run.top,
                 .height = run.height,
                 .style = run.style,
                 .character = national != 0 ? national : code,
                 .page = printer.pages().size(),
                 .letterQuality = run.letterQuality};
}

// Printing an X after a command shows the command's effect, and also that its parameters were
// consumed: a leftover parameter byte would print or move the X.
TEST(TextCommands, EachMovesSizesOrChangesTheNextCharacter) {
  struct Case {
    const char* what;
    std::string stream;
    Printed last;
  };
  const Case cases[] = {
      {"ESC R 3, UK: # is the pound sign",
       esc("R") + bytes({3}) + "#",
       {.x = 0, .top = 0, .character = U'£'}},
      {"ESC R 2, Germany: @ is the section sign",
       esc("R") + bytes({2}) + "@",
       {.x = 0, .top = 0, .character = U'§'}},
      {"ESC R 2: [ is A umlaut",
       esc("R") + bytes({2}) + "[",
       {.x = 0, .top = 0, .character = U'Ä'}},
      {"ESC R 2: ~ is sharp s", esc("R") + bytes({2}) + "~", {.x = 0, .top = 0, .character = U'ß'}},
      {"ESC R 1, France: } is e grave",
       esc("R") + bytes({1}) + "}",
       {.x = 0, .top = 0, .character = U'è'}},
      {"ESC R 4, Denmark I: \\ is O slash",
       esc("R") + bytes({4}) + "\\",
       {.x = 0, .top = 0, .character = U'Ø'}},
      {"ESC R 5, Sweden: $ is the currency sign",
       esc("R") + bytes({5}) + "$",
       {.x = 0, .top = 0, .character = U'¤'}},
      {"ESC R 6, Italy: ` is u grave",
       esc("R") + bytes({6}) + "`",
       {.x = 0, .top = 0, .character = U'ù'}},
      {"ESC R 7, Spain I: # is the peseta sign",
       esc("R") + bytes({7}) + "#",
       {.x = 0, .top = 0, .character = U'₧'}},
      {"ESC R 8, Japan: \\ is the yen sign",
       esc("R") + bytes({8}) + "\\",
       {.x = 0, .top = 0, .character = U'¥'}},
      {"ESC R 9, Norway: ^ is U umlaut",
       esc("R") + bytes({9}) + "^",
       {.x = 0, .top = 0, .character = U'Ü'}},
      {"ESC R 10, Denmark II: @ is E acute",
       esc("R") + bytes({10}) + "@",
       {.x = 0, .top = 0, .character = U'É'}},
      {"national sets leave letters alone", esc("R") + bytes({2}) + "X", {0, 0}},
      {"ESC R 11: no such set, ignored",
       esc("R") + bytes({11}) + "#",
       {.x = 0, .top = 0, .character = U'#'}},
      {"ESC R 0: back to USA",
       esc("R") + bytes({3}) + esc("R") + bytes({0}) + "#",
       {.x = 0, .top = 0, .character = U'#'}},
      {"code page 437 above 127 by default", bytes({0x9C}), {.x = 0, .top = 0, .character = 0x9C}},
      {"ESC t 0: the upper half is the lower in italics",
       esc("t") + bytes({0}) + bytes({0xC1}),
       {.x = 0, .top = 0, .style = StyleItalic, .character = U'A'}},
      {"ESC t 0 with ESC R 3: the italic pound",
       esc("t0") + esc("R") + bytes({3, 0xA3}),
       {.x = 0, .top = 0, .style = StyleItalic, .character = U'£'}},
      {"ESC t 1: code page 437 again",
       esc("t0") + esc("t1") + bytes({0xC1}),
       {.x = 0, .top = 0, .character = 0xC1}},
      {"ESC 7: 128 to 159 are control codes (0x8D a CR)",
       "AB" + esc("7") + bytes({0x8D}) + "X",
       {0, 0}},
      {"ESC 7 leaves 160 and up printable",
       esc("7") + bytes({0xA0}),
       {.x = 0, .top = 0, .character = 0xA0}},
      {"ESC 6: 128 to 159 print again",
       "AB" + esc("7") + esc("6") + bytes({0x8D}),
       {.x = 2 * kPica, .top = 0, .character = 0x8D}},
      {"ESC l: the line it is set on starts at the margin",
       esc("l") + bytes({5}) + "X",
       {5 * kPica, 0}},
      {"ESC l after printing past it: the line goes on",
       "ABCDEFG" + esc("l") + bytes({5}) + "X",
       {7 * kPica, 0}},
      {"ESC l after printing short of it: to the margin",
       "AB" + esc("l") + bytes({5}) + "X",
       {5 * kPica, 0}},
      {"ESC Q: the line it is set on wraps there",
       "AB" + esc("Q") + bytes({3}) + "CX",
       {0, kSixth}},
      {"ESC w 1: twice as tall, from the line down",
       esc("w") + bytes({1}) + "X",
       {.x = 0, .top = 0, .height = 2 * kFull, .style = StyleDoubleHeight}},
      {"ESC w 0: off", esc("w1") + esc("w0") + "X", {0, 0}},
      {"ESC x 1: letter quality, the same cell",
       esc("x") + bytes({1}) + "X",
       {.x = 0, .top = 0, .letterQuality = true}},
      {"ESC x 0: draft", esc("x1") + esc("x0") + "X", {0, 0}},
      {"ESC p 1: proportional, an M as wide as a pica cell",
       esc("p1") + "MX",
       {.x = kPica, .top = 0, .style = StyleProportional}},
      {"ESC p 1 in double width: an M twice that",
       esc("p1") + "\x0eMX",
       {.x = 2 * kPica, .top = 0, .style = StyleProportional | StyleDoubleWidth}},
      {"ESC p 1 leaves condensed aside",
       esc("p1") + "\x0fMX",
       {.x = kPica, .top = 0, .style = StyleProportional}},
      {"ESC p 1: margins in pica columns",
       esc("p1") + esc("M") + esc("l") + bytes({5}) + "X",
       {.x = 5 * kPica, .top = 0, .style = StyleProportional}},
      {"ESC p 0: the pitch again", esc("p1") + esc("p0") + "iX", {.x = kPica, .top = 0}},
      {"ESC e 0 n: a tab stop every n characters",
       std::string("A") + esc("e") + bytes({0, 5}) + "\tX",
       {5 * kPica, 0}},
      {"ESC e 0: the stop after the position",
       std::string("ABCDEF") + esc("e") + bytes({0, 5}) + "\tX",
       {10 * kPica, 0}},
      {"ESC f 0 n: n spaces to the right",
       std::string("A") + esc("f") + bytes({0, 3}) + "X",
       {4 * kPica, 0}},
      {"ESC f 1 n: n lines down, at the left margin",
       std::string("A") + esc("f") + bytes({1, 2}) + "X",
       {0, 2 * kSixth}},
      {"VT with ESC B: to the next stop, at the left margin",
       esc("B") + bytes({3, 6, 0}) + "A\vX",
       {0, 3 * kSixth}},
      {"VT: the stop after the position",
       esc("B") + bytes({3, 6, 0}) + "\n\n\n\n\vX",
       {0, 6 * kSixth}},
      {"ESC B: stops in the spacing when set",
       esc("0") + esc("B") + bytes({2, 0}) + esc("2") + "\vX",
       {0, 2 * kFull}},
      {"ESC e 1 n: a vertical stop every n lines",
       esc("e") + bytes({1, 4}) + "\n\vX",
       {0, 4 * kSixth}},
      {"VT past the last stop: the next form",
       esc("B") + bytes({1, 0}) + "\n\n\vX",
       {.x = 0, .top = 0, .page = 2}},
      {"VT with ESC B NUL: no stops, a line feed",
       esc("B") + bytes({1, 0}) + esc("B") + bytes({0}) + "\vX",
       {0, kSixth}},
      {"ESC N n: the last n lines of the form are skipped",
       esc("C") + bytes({0, 1}) + esc("N") + bytes({2}) + "\n\n\n\nX",
       {.x = 0, .top = 0, .page = 2}},
      {"ESC N: the lines above the skip print",
       esc("C") + bytes({0, 1}) + esc("N") + bytes({2}) + "\n\n\nX",
       {0, 3 * kSixth}},
      {"ESC O: no skip",
       esc("C") + bytes({0, 1}) + esc("N2") + esc("O") + "\n\n\n\nX",
       {0, 4 * kSixth}},
      {"ESC C ends the skip",
       esc("N") + bytes({2}) + esc("C") + bytes({0, 1}) + "\n\n\n\nX",
       {0, 4 * kSixth}},
      {"ESC ( with its length: skipped whole",
       esc("(") + bytes({'U', 3, 0, 'A', 'B', 'C'}) + "X",
       {0, 0}},
      {"ESC . 0: its raster rows skipped",
       esc(".") + bytes({0, 10, 10, 2, 12, 0}) + "abcd" + "X",
       {0, 0}},
      {"ESC . 1: packed rows skipped by what they unpack to",
       esc(".") + bytes({1, 10, 10, 2, 24, 0}) +
           bytes({0xFD, 'a', 0x01, 'b', 'c'}),  // 4 bytes of 'a', then 'b' and 'c'
       {-1, -1}},
      {"ESC . 1: then printing goes on",
       esc(".") + bytes({1, 10, 10, 2, 24, 0}) + bytes({0xFD, 'a', 0x01, 'b', 'c'}) + "X",
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT lets the remaining cases run after a failure, and the trace names the case that
    // failed.
    EXPECT_EQ(lastPrinted(c.stream), c.last);
  }
}

}  // namespace
}  // namespace tarvin::render
