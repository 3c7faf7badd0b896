// The printer's command set as a table: where each command puts the next character and how
// that character looks; then forms and pages, whole labels, streams cut anywhere and the
// limits.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "escp_printer.h"
#include "label_streams.h"
#include "program_state.h"
#include "stream_bytes.h"

namespace tarvin::render {
namespace {

constexpr int32_t kInch = kUnitsPerInch;
// In units these are 216, 180, 126, 360, 270 and 135. Each division comes out even, so the
// expected positions below need no rounding.
constexpr int32_t kPica = kInch / 10;
constexpr int32_t kElite = kInch / 12;
constexpr int32_t kCondensed = kInch * 7 / 120;  // about 17.1 characters an inch
constexpr int32_t kSixth = kInch / 6;            // the default line spacing
constexpr int32_t kFull = kInch / 8;             // a line's cell: 9 dots of 1/72 inch
constexpr int32_t kHalf = kFull / 2;             // a sub- or superscript cell

// Control codes as strings of their own, to be joined to text with +. Within one literal a
// following letter could become part of the hex escape: "\x0e" and "A" would be read as one
// number.
const std::string kSO = "\x0e";
const std::string kSI = "\x0f";
const std::string kDC2 = "\x12";
const std::string kDC4 = "\x14";

// The parts one after another. Appended, as GCC 12 at -O3 warns falsely of overlapping copies
// in "A" + std::string.
template <typename... Parts>
std::string seq(const Parts&... parts) {
  // A part that is a std::string keeps its NUL bytes, which command parameters often hold; a
  // literal ends at its first NUL.
  std::string text;
  (text.append(std::string_view(parts)), ...);
  return text;
}

// Puts ESC before the command letter. Parameters may be part of the text, as in esc("W1"), or be
// added by the caller, as in esc("3") + bytes({27}).
std::string esc(std::string_view command) {
  return seq("\x1b", command);
}

// Where a character was put and how it looks.
struct Cell {
  // The defaults describe a plain pica character on the first page, so a table row states only
  // what differs from that. The order of the fields matters, as many rows fill them by position:
  // {0, 0, kElite, kElite} is x, top, width and advance.
  int32_t x;
  int32_t top;
  int32_t width = kPica;
  int32_t advance = kPica;
  int32_t height = kFull;
  uint16_t style = 0;
  size_t page = 1;  // counted from 1
  bool operator==(const Cell&) const = default;
};

// Lets GoogleTest show both cells field by field when a row fails; the style appears as the number
// of its combined bits.
void PrintTo(const Cell& c, std::ostream* out) {
  *out << "{x " << c.x << ", top " << c.top << ", width " << c.width << ", advance " << c.advance
       << ", height " << c.height << ", style " << c.style << ", page " << c.page << "}";
}

// The cell of the last character printed by `stream`.
Cell lastCell(std::string_view stream) {
  EscpPrinter printer;
  EXPECT_TRUE(printer.feed(asBytes(stream)));
  // Stands for nothing printed on the last page. The expected cells have no negative position, so
  // this differs from each of them and the row fails instead of reading an empty vector.
  if (printer.pages().empty() || printer.pages().back().runs.empty()) return Cell{-1, -1};
  const GlyphRun& run = printer.pages().back().runs.back();
  // A run stores only where its first character is, so the last one is count - 1 advances further
  // on. For "ABX" in one pica run at x 0 that is 0 + 2 * 216 = 432. The result is the same if the
  // X began a run of its own, with a count of 1.
  return Cell{run.x + static_cast<int32_t>(run.count - 1) * run.advance,
              run.top,
              run.width,
              run.advance,
              run.height,
              run.style,
              printer.pages().size()};
}

// Each row feeds its commands and then an X to a fresh printer, and compares only the X: its
// place, size, style and page. What earlier characters look like is not checked here; they serve
// to move the head or to use up a setting, as the A in the row where SO ends with the line.
TEST(EscpPrinter, EachCommandMovesAndStylesTheNextCharacter) {
  struct Case {
    const char* what;
    std::string before;  // then "X" is printed
    Cell x;
  };
  // Short for the tab rows. With stops at 3 and 10, a tab after A goes to column 3, or 648 units;
  // after ABCD the head is past that stop and goes to column 10, or 2160. In the ESC ! rows the
  // parameter is a sum of bits: 0x24 is 4 for condensed and 32 for double width.
  const std::string d = esc("D");
  const Case cases[] = {
      {"first character: top left, pica", "", {0, 0}},
      {"characters follow at the pitch", "AB", {2 * kPica, 0}},
      {"CR: back to the left margin", "ABC\r", {0, 0}},
      {"LF: next line, at the left margin", "ABC\n", {0, kSixth}},
      {"VT: like LF", "ABC\v", {0, kSixth}},
      {"FF: top of the next form", "ABC\n\f", {.x = 0, .top = 0, .page = 2}},
      {"BS: back one character", "ABC\b", {2 * kPica, 0}},
      {"BS at the left margin: nothing", "\b", {0, 0}},
      {"HT: every 8 columns", "A\t", {8 * kPica, 0}},
      {"HT: the next stop after 8", "ABCDEFGHI\t", {16 * kPica, 0}},
      {"HT: stops count in the current pitch",
       kSI + "A\t",
       {.x = 8 * kCondensed,
        .top = 0,
        .width = kCondensed,
        .advance = kCondensed,
        .style = StyleCondensed}},
      {"ESC D: own stops", d + bytes({3, 10, 0}) + "A\t", {3 * kPica, 0}},
      {"ESC D: the stop after the position", d + bytes({3, 10, 0}) + "ABCD\t", {10 * kPica, 0}},
      {"ESC D NUL: no stops, HT stays", d + bytes({0}) + "A\t", {kPica, 0}},
      {"ESC 0: 1/8 inch lines", esc("0") + "\n", {0, kInch / 8}},
      {"ESC 1: 7/72 inch lines", esc("1") + "\n", {0, kInch * 7 / 72}},
      {"ESC 2: 1/6 inch lines", esc("0") + esc("2") + "\n", {0, kSixth}},
      {"ESC 3 n: n/216 inch lines", esc("3") + bytes({27}) + "\n\n", {0, 2 * kInch * 27 / 216}},
      {"ESC A n: n/72 inch lines", esc("A") + bytes({10}) + "\n", {0, kInch * 10 / 72}},
      {"ESC A above 85: ignored", esc("A") + bytes({86}) + "\n", {0, kSixth}},
      {"ESC J n: paper moves n/216, the column stays",
       seq("AB", esc("J"), bytes({100})),
       {2 * kPica, kInch * 100 / 216}},
      {"ESC j n: paper back n/216",
       seq("\n\n", esc("j"), bytes({36})),
       {0, 2 * kSixth - kInch / 6}},
      {"ESC j: not above the top of the form", seq("\n", esc("j"), bytes({200})), {0, 0}},
      {"SI: condensed",
       kSI,
       {.x = 0, .top = 0, .width = kCondensed, .advance = kCondensed, .style = StyleCondensed}},
      {"ESC SI: condensed",
       esc("\x0f"),
       {.x = 0, .top = 0, .width = kCondensed, .advance = kCondensed, .style = StyleCondensed}},
      {"DC2: condensed off", kSI + "A" + kDC2, {kCondensed, 0}},
      {"ESC M: 12 cpi", esc("M"), {0, 0, kElite, kElite}},
      {"ESC M with SI: 20 cpi",
       esc("M") + kSI,
       {.x = 0, .top = 0, .width = kInch / 20, .advance = kInch / 20, .style = StyleCondensed}},
      {"ESC g: 15 cpi, which SI leaves as it is", esc("g") + kSI, {0, 0, kInch / 15, kInch / 15}},
      {"ESC P: back to 10 cpi", esc("M") + esc("P"), {0, 0}},
      {"SO: double width",
       kSO,
       {.x = 0, .top = 0, .width = 2 * kPica, .advance = 2 * kPica, .style = StyleDoubleWidth}},
      {"ESC SO: double width",
       esc("\x0e"),
       {.x = 0, .top = 0, .width = 2 * kPica, .advance = 2 * kPica, .style = StyleDoubleWidth}},
      {"SO with SI: 8.6 cpi",
       kSI + kSO,
       {.x = 0,
        .top = 0,
        .width = 2 * kCondensed,
        .advance = 2 * kCondensed,
        .style = StyleDoubleWidth | StyleCondensed}},
      {"SO ends with the line", kSO + "A\r\n", {0, kSixth}},
      {"DC4: SO off", kSO + "A" + kDC4, {2 * kPica, 0}},
      {"ESC W 1: double width past the line's end",
       esc("W") + bytes({1}) + "A\r\n",
       {.x = 0,
        .top = kSixth,
        .width = 2 * kPica,
        .advance = 2 * kPica,
        .style = StyleDoubleWidth}},
      {"ESC W '1'",
       esc("W1"),
       {.x = 0, .top = 0, .width = 2 * kPica, .advance = 2 * kPica, .style = StyleDoubleWidth}},
      {"ESC W 0: off, SO too", seq(kSO, esc("W"), bytes({0})), {0, 0}},
      {"DC4 leaves ESC W 1",
       esc("W1") + kDC4,
       {.x = 0, .top = 0, .width = 2 * kPica, .advance = 2 * kPica, .style = StyleDoubleWidth}},
      {"ESC E: emphasized", esc("E"), {.x = 0, .top = 0, .style = StyleEmphasized}},
      {"ESC F: emphasized off", esc("E") + esc("F"), {0, 0}},
      {"ESC G: double strike", esc("G"), {.x = 0, .top = 0, .style = StyleDoubleStrike}},
      {"ESC H: double strike off", esc("G") + esc("H"), {0, 0}},
      {"ESC 4: italic", esc("4"), {.x = 0, .top = 0, .style = StyleItalic}},
      {"ESC 5: italic off", esc("4") + esc("5"), {0, 0}},
      {"ESC - 1: underline", esc("-") + bytes({1}), {.x = 0, .top = 0, .style = StyleUnderline}},
      {"ESC - '0': underline off", esc("-1") + esc("-0"), {0, 0}},
      {"ESC - 2: ignored", esc("-") + bytes({2}), {0, 0}},
      {"ESC S 1: subscript, the lower half",
       esc("S") + bytes({1}),
       {.x = 0, .top = kHalf, .height = kHalf, .style = StyleSubscript}},
      {"ESC S 0: superscript, the upper half",
       esc("S") + bytes({0}),
       {.x = 0, .top = 0, .height = kHalf, .style = StyleSuperscript}},
      {"ESC T: scripts off", esc("S1") + esc("T"), {0, 0}},
      {"ESC ! 1: 12 cpi", esc("!") + bytes({0x01}), {0, 0, kElite, kElite}},
      {"ESC ! 36: condensed double width",
       esc("!") + bytes({0x24}),
       {.x = 0,
        .top = 0,
        .width = 2 * kCondensed,
        .advance = 2 * kCondensed,
        .style = StyleCondensed | StyleDoubleWidth}},
      {"ESC ! 0xD8: emphasized, double strike, italic, underline",
       esc("!") + bytes({0xD8}),
       {.x = 0,
        .top = 0,
        .style = StyleEmphasized | StyleDoubleStrike | StyleItalic | StyleUnderline}},
      {"ESC ! 0: all off", esc("E") + esc("M") + esc("!") + bytes({0}), {0, 0}},
      {"ESC SP n: n/120 inch between characters",
       esc(" ") + bytes({2}) + "A",
       {kPica + kInch / 60, 0, kPica, kPica + kInch / 60}},
      {"ESC SP with double width: doubled",
       esc(" ") + bytes({2}) + kSO,
       {.x = 0,
        .top = 0,
        .width = 2 * kPica,
        .advance = 2 * kPica + kInch / 30,
        .style = StyleDoubleWidth}},
      {"ESC $: n/60 inch from the left margin",
       seq("AB", esc("$"), bytes({30, 0})),
       {kInch / 2, 0}},
      {"ESC $ past the right margin: ignored", seq("A", esc("$"), bytes({0x20, 0x03})), {kPica, 0}},
      {"ESC \\: n/120 inch to the left",
       seq("ABC", esc("\\"), bytes({0xFE, 0xFF})),
       {3 * kPica - kInch / 60, 0}},
      {"ESC \\ left of the margin: ignored", esc("\\") + bytes({0xFE, 0xFF}), {0, 0}},
      {"ESC l n: left margin at column n", esc("l") + bytes({5}) + "ABC\r", {5 * kPica, 0}},
      {"ESC l: LF returns to it", esc("l") + bytes({5}) + "ABC\n", {5 * kPica, kSixth}},
      {"ESC Q n: right margin, the line wraps", esc("Q") + bytes({3}) + "ABC", {0, kSixth}},
      {"80 columns fit on a line", std::string(79, 'A'), {79 * kPica, 0}},
      {"the 81st starts the next line", std::string(80, 'A'), {0, kSixth}},
      {"ESC K: the head moves over the image",
       esc("K") + bytes({60, 0}) + std::string(60, '\0'),
       {kInch, 0}},
      {"ESC * 1: double density",
       esc("*") + bytes({1, 120, 0}) + std::string(120, '\x1b'),
       {kInch, 0}},
      {"ESC @: everything back",
       esc("E") + esc("M") + kSI + kSO + esc("S1") + esc("3") + bytes({1}) + "AB" + esc("@") + "\n",
       {0, kSixth}},
      {"unknown command: skipped", esc("z"), {0, 0}},
      {"ESC x n: parameter skipped", esc("x1"), {0, 0}},
      {"ESC ( with its data: skipped", esc("(") + bytes({'c', 2, 0, 'a', 'b'}), {0, 0}},
      {"control codes print nothing", bytes({0, 7, 0x11, 0x13, 0x18, 0x7F}), {0, 0}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, which would otherwise point at the same line for the
    // whole table.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lastCell(c.before + "X"), c.x);
  }
}

// The A is needed in each stream because a page exists only once something is printed on its form.
// A page still open already reports the length then in effect, so most rows need no form feed.
TEST(EscpPrinter, FormLengthFromTheSpacingOrInInches) {
  struct Case {
    const char* what;
    std::string stream;
    int32_t length;
  };
  // ESC C n multiplies by the line spacing set before it: 12 lines of 30/216 inch are 12 * 300 =
  // 3600 units. 127 lines of 85/72 inch would be almost 150 inches, far over the limit of 22, so
  // the default stays. In the last row the length changes after the A is printed, and the form
  // feed closes the form with the new one.
  const Case cases[] = {
      {"11 inches by default", "A", 11 * kInch},
      {"ESC C n: n lines of the current spacing",
       esc("3") + bytes({30}) + esc("C") + bytes({12}) + "A", 12 * kInch * 30 / 216},
      {"ESC C NUL n: n inches", esc("C") + bytes({0, 1}) + "A", kInch},
      {"ESC C NUL 23: more than 22 inches, ignored", esc("C") + bytes({0, 23}) + "A", 11 * kInch},
      {"ESC C 127 of 85/72 inch: over 22 inches, ignored",
       esc("A") + bytes({85}) + esc("C") + bytes({127}) + "A", 11 * kInch},
      {"the length in effect when the form ends", seq("A", esc("C"), bytes({0, 2}), "\f"),
       2 * kInch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EscpPrinter printer;
    printer.feed(asBytes(c.stream));
    // Stops the test here when there is no page, as the next line reads the first one.
    ASSERT_EQ(printer.pages().size(), 1u);
    EXPECT_EQ(printer.pages()[0].length, c.length);
  }
}

TEST(EscpPrinter, FormLengthMakesTheCurrentLineTheTopOfTheForm) {
  // Printed above: that stretch is a form of its own, as long as the paper moved.
  EscpPrinter printed;
  // The line feed after A moves the paper 360 units before the new length arrives. That stretch
  // becomes the first page, and B starts the second at its top with the length of one inch.
  printed.feed(asBytes(seq("A\n", esc("C"), bytes({0, 1}), "B")));
  ASSERT_EQ(printed.pages().size(), 2u);
  EXPECT_EQ(printed.pages()[0].length, kSixth);
  EXPECT_EQ(printed.pages()[1].length, kInch);
  EXPECT_EQ(printed.pages()[1].runs[0].top, 0);
  // Blank above: no form.
  EscpPrinter blank;
  // The same command after two empty lines. Nothing was printed on the stretch above, so it is
  // dropped and B is on the first page.
  blank.feed(asBytes(seq("\n\n", esc("C"), bytes({0, 1}), "B")));
  ASSERT_EQ(blank.pages().size(), 1u);
  EXPECT_EQ(blank.pages()[0].runs[0].top, 0);
}

TEST(EscpPrinter, LinesPastTheFormStartTheNextAtItsTop) {
  // One-inch forms of 1/6 inch lines: lines 0 to 5 on the first, the 7th at the top of the next.
  EscpPrinter printer;
  // Six lines of 360 units fill the 2160 of the form exactly. The sixth line starts at 1800 and
  // still belongs to it, while the line feed after it reaches the end and moves the 7 to the next
  // form.
  printer.feed(asBytes(esc("C") + bytes({0, 1}) + "1\n2\n3\n4\n5\n6\n7"));
  ASSERT_EQ(printer.pages().size(), 2u);
  EXPECT_EQ(printer.pages()[0].runs.back().top, 5 * kSixth);
  EXPECT_EQ(printer.pages()[1].runs.size(), 1u);
  EXPECT_EQ(printer.pages()[1].runs[0].top, 0);
  // ESC J past the end as well.
  printer.feed(asBytes(esc("J") + bytes({255}) + "8"));
  // ESC J 255 moves 2550 units from the top of a form 2160 long. The 390 left over are not carried
  // into the next form: the 8 stands at its top, and just one page is added.
  EXPECT_EQ(printer.pages().size(), 3u);
  EXPECT_EQ(printer.pages()[2].runs[0].top, 0);
}

TEST(EscpPrinter, BlankFormsBetweenPagesStayAndTrailingOnesDoNot) {
  EscpPrinter printer;
  // Three feeds after A end its form and two blank ones. The second feed after B ends another
  // blank form, but with nothing printed behind it that form is not yet a page.
  printer.feed(asBytes("A\f\f\fB\f\f"));
  ASSERT_EQ(printer.pages().size(), 4u);
  EXPECT_EQ(printer.pages()[0].text, "A");
  EXPECT_TRUE(printer.pages()[1].runs.empty());
  EXPECT_TRUE(printer.pages()[2].runs.empty());
  EXPECT_EQ(printer.pages()[3].text, "B");
  // The form feed closed the form with B, so the last page in the list can take no more
  // characters.
  EXPECT_FALSE(printer.lastPageOpen());
  printer.feed(asBytes("C"));  // after the blank form the second feed left
  // The pages are now A, two blank ones, B, one blank one and C. Printing C made the blank form
  // before it count, and C's own form is still open.
  EXPECT_EQ(printer.pages().size(), 6u);
  EXPECT_TRUE(printer.lastPageOpen());
}

TEST(EscpPrinter, AMillionLineOrFormFeedsCostNothingUntilSomethingIsPrinted) {
  for (char feed : {'\n', '\f'}) {
    // As a number, 10 or 12, since the character itself would not be readable in the message.
    SCOPED_TRACE(static_cast<int>(feed));
    EscpPrinter printer;
    // An 11 inch form holds 23760 / 360 = 66 lines, so even a million line feeds pass more than
    // 15000 forms, well over the 10000 pages allowed. Only a printed character turns passed forms
    // into pages, which is why feeding them succeeds and the A fails.
    const std::string feeds(1000000, feed);
    EXPECT_TRUE(printer.feed(asBytes(feeds)));
    EXPECT_TRUE(printer.pages().empty());
    // Printing after them would need more pages than are allowed.
    EXPECT_FALSE(printer.feed(asBytes("A")));
    EXPECT_EQ(printer.error(), "more than 10000 pages");
    // The refused character leaves no blank pages behind either: the limit is applied before any
    // are added.
    EXPECT_TRUE(printer.pages().empty());
  }
}

TEST(EscpPrinter, PastALimitTheRestIsIgnored) {
  EscpPrinter printer(RenderLimits{.maxPages = 10, .maxCharacters = 5});
  // A to E use up the five characters and F is refused. From then on the stream is ignored, the
  // form feed included, so the H does not make a second page.
  EXPECT_FALSE(printer.feed(asBytes("ABCDEFG\fH")));
  EXPECT_EQ(printer.error(), "more than 5 characters to print");
  ASSERT_EQ(printer.pages().size(), 1u);
  EXPECT_EQ(printer.pages()[0].text, "ABCDE");
  // The failure lasts: a later call is refused as well, though it brings only one character.
  EXPECT_FALSE(printer.feed(asBytes("I")));
}

// The text lines of a label stream: its bytes between the CR LFs, without the commands.
std::vector<std::string> textLines(const Bytes& stream) {
  // Finds the expected text in the bytes alone, without the printer under test. It relies on the
  // layout of a label: ESC 3 27 right before the first line, ESC 3 17 right before the rows, CR LF
  // after each line and a form feed after the last. Another layout needs this function changed
  // with it.
  const std::string all(stream.begin(), stream.end());
  std::vector<std::string> lines;
  // The 3 is written as \x33 because the digit itself would be read as part of the escape before
  // it. Adding 3 steps over the whole command to the first character of the text.
  const size_t firstLine = all.find("\x1b\x33\x1b") + 3;
  const size_t rows = all.find("\x1b\x33\x11");
  lines.push_back(all.substr(firstLine, all.find("\r\n", firstLine) - firstLine));
  // Begins behind ESC 3 17 and takes a row per turn, stepping over its CR LF, until the form feed
  // stands where a row would start.
  for (size_t at = rows + 3; at < all.size() && all[at] != '\f';) {
    const size_t end = all.find("\r\n", at);
    lines.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(EscpPrinter, EveryLabelIsOneInchFormOfElevenCondensedSubscriptLines) {
  for (const NamedStream& label : everyLabel()) {
    SCOPED_TRACE(label.name);
    EscpPrinter printer;
    ASSERT_TRUE(printer.feed(label.bytes));
    ASSERT_EQ(printer.pages().size(), 1u);
    const Page& page = printer.pages()[0];
    EXPECT_EQ(page.length, kInch);
    EXPECT_FALSE(printer.lastPageOpen());

    const std::vector<std::string> lines = textLines(label.bytes);
    // Both counts are asserted before the loop, which uses the same index for the runs and the
    // lines.
    ASSERT_EQ(lines.size(), 11u);
    ASSERT_EQ(page.runs.size(), 11u);
    for (size_t i = 0; i < page.runs.size(); ++i) {
      SCOPED_TRACE(i);
      const GlyphRun& run = page.runs[i];
      EXPECT_EQ(page.textOf(run), lines[i]);
      // The first line advances 27/216 inch, each row 17/216; subscript is the lower half.
      const int32_t line = i == 0 ? 0 : kInch * (27 + 17 * (static_cast<int32_t>(i) - 1)) / 216;
      // For the last row, i = 10, the line is at 10 * (27 + 17 * 9) = 1800 units. Its lower half
      // starts at 1935 and ends at 2070, within the 2160 of the form.
      EXPECT_EQ(run.top, line + kHalf);
      EXPECT_EQ(run.height, kHalf);
      EXPECT_EQ(run.x, 0);
      EXPECT_EQ(run.width, kCondensed);
      EXPECT_EQ(run.advance, kCondensed);
      EXPECT_EQ(run.style, StyleSubscript | StyleCondensed);
    }
    // The last row ends within the inch.
    EXPECT_LE(page.runs.back().top + page.runs.back().height, kInch);
  }
}

TEST(EscpPrinter, ARunOfLabelsAndTheResetGivesAPageALabel) {
  EscpPrinter printer;
  // The number of pages must equal the number of labels: what the run sends besides the labels may
  // neither add a page nor leave one open.
  printer.feed(printedRun(5));
  EXPECT_EQ(printer.pages().size(), 5u);
  for (const Page& page : printer.pages())
    EXPECT_EQ(page.length, kInch);
  EXPECT_FALSE(printer.lastPageOpen());
}

// Compares the form length, the text, and each run's place, size, style and range of characters.
// Bit images, character sets and letter quality are not compared, so a test that depends on those
// needs its own check.
bool samePages(const std::vector<Page>& a, const std::vector<Page>& b) {
  // The sizes are compared first, here and for the runs, so that an index into one list is valid
  // in the other.
  if (a.size() != b.size()) return false;
  for (size_t p = 0; p < a.size(); ++p) {
    if (a[p].length != b[p].length || a[p].text != b[p].text ||
        a[p].runs.size() != b[p].runs.size())
      return false;
    for (size_t r = 0; r < a[p].runs.size(); ++r) {
      const GlyphRun& x = a[p].runs[r];
      const GlyphRun& y = b[p].runs[r];
      if (x.x != y.x || x.top != y.top || x.width != y.width || x.advance != y.advance ||
          x.height != y.height || x.style != y.style || x.first != y.first || x.count != y.count)
        return false;
    }
  }
  return true;
}

// Tries each byte position of a label, both ends included, in two ways. A cut stream must leave a
// correct beginning, and a stream split over two calls must give the same pages as one call.
TEST(EscpPrinter, StreamsCutOrSplitAnywhereEndCleanly) {
  const Bytes label = printedLabel(FormatNameExtSizeDate, 1, 7);
  EscpPrinter whole;
  whole.feed(label);
  const std::string wholeText = whole.pages()[0].text;
  for (size_t cut = 0; cut <= label.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A view of the label's bytes, so the parts taken from it below are not copied; label has to
    // outlive it.
    const std::span<const uint8_t> all(label);
    // Cut: what was printed so far is a beginning of the whole.
    EscpPrinter cutShort;
    ASSERT_TRUE(cutShort.feed(all.first(cut)));
    // The label has one form, so a cut may leave no page, if nothing was printed yet, or one, but
    // never more.
    ASSERT_LE(cutShort.pages().size(), 1u);
    if (!cutShort.pages().empty()) {
      // Had a command cut in the middle been printed as characters, the text would no longer be a
      // beginning of the whole.
      EXPECT_TRUE(wholeText.starts_with(cutShort.pages()[0].text));
    }
    // Split in two: the same as fed at once.
    EscpPrinter split;
    // The first call may end between ESC and its parameters. The printer must keep what it has
    // read so far, so that the second call completes the command.
    split.feed(all.first(cut));
    split.feed(all.subspan(cut));
    EXPECT_TRUE(samePages(split.pages(), whole.pages()));
  }
}

}  // namespace
}  // namespace tarvin::render
