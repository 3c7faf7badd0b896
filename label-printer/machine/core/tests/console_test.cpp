// DOS console output with the PC's teletype behaviour, and console input:
// line entry for reads of standard input (3Fh) and buffered input (0Ah).
#include "machine_fixture.h"

namespace tarvin {
namespace {

// Sends characters through the DOS output calls and checks the screen cells and cursor they leave,
// then scripts keys and checks both the bytes a read returns and the echo it draws. Keys must be
// queued before the call that reads them, because a read that finds the script empty is an error.
// Bytes that do not fit one read of standard input stay held for the next.
class Console : public MachineFixture {
 protected:
  // Reads standard input through 3Fh into data offset 100.
  std::string readInput(InterruptRegisters& r, uint16_t count) {
    // The registers go back through `r` so that a test can check the carry flag and count itself.
    r = dos(0x3F00, {.bx = 0, .cx = count, .dx = 100, .ds = segments.data});
    // The length comes from AX, as the bytes have no terminator. A failed read gives an empty
    // string, which is why tests look at the carry flag as well.
    return r.carry != 0 ? "" : std::string(reinterpret_cast<char*>(&data[100]), r.ax);
  }
};

TEST_F(Console, OutputFollowsTeletypeRules) {
  struct Case {
    const char* name;
    std::string text;
    int row, column;       // cursor afterwards, 1-based
    std::string firstRow;  // first 12 cells of row 1
  };
  // In the tab case "ab" leaves the cursor in column 3, the tab moves it to column 9, and "c" is
  // written there, leaving column 10. In the backspace case the cursor goes from 4 back to 2, and
  // "X" replaces "b" without "c" being erased.
  const Case cases[] = {
      {"plain", "abc", 1, 4, "abc         "},
      {"carriage return overwrites", "abc\rX", 1, 2, "Xbc         "},
      {"line feed keeps the column", "ab\ncd", 2, 5, "ab          "},
      {"backspace moves back only", "abc\b\bX", 1, 3, "aXc         "},
      {"backspace stops at column 1", "\b\ba", 1, 2, "a           "},
      {"tab to the next stop of 8", "ab\tc", 1, 10, "ab      c   "},
      {"bell changes nothing", "a\x07", 1, 2, "a           "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case keeps the text and cursor of the one before out of the result.
    TestMachine fresh;
    for (char ch : c.text) {
      InterruptRegisters r{.ax = 0x0200, .dx = static_cast<uint8_t>(ch)};
      fresh.interrupt(0x21, r);
    }
    EXPECT_EQ(fresh.row(1).substr(0, 12), c.firstRow);
    EXPECT_EQ(fresh.cursorRow(), c.row);
    EXPECT_EQ(fresh.cursorColumn(), c.column);
  }
}

TEST_F(Console, OutputKeepsTheAttributeOfTheCell) {
  // This BIOS call colours five cells without moving the cursor, so the text printed next lands on
  // the first two of them.
  call(0x10, {.ax = 0x0920, .bx = 0x0070, .cx = 5});
  print("ab");
  EXPECT_EQ(machine.row(1).substr(0, 2), "ab");
  EXPECT_EQ(machine.attribute(1, 1), 112);
  EXPECT_EQ(machine.attribute(1, 6), 7);
}

TEST_F(Console, OutputWrapsAtColumn80AndScrollsAtTheBottom) {
  call(0x10, {.ax = 0x0200, .dx = 0x0000});
  print("top");
  call(0x10, {.ax = 0x0200, .dx = 0x184E});  // row 25, column 79
  print("xyz");
  // "xy" fill the last two cells, the wrap scrolls everything up a row and
  // "z" starts the new bottom row.
  EXPECT_EQ(machine.row(24).substr(78), "xy");
  EXPECT_EQ(machine.row(25), "z" + std::string(79, ' '));
  EXPECT_EQ(machine.row(1), std::string(80, ' '));  // "top" scrolled off
  EXPECT_EQ(machine.cursorRow(), 25);
  EXPECT_EQ(machine.cursorColumn(), 2);
}

TEST_F(Console, DirectOutputIsRawAndDirectInputPollsWithoutWaiting) {
  // DL selects the direction: FFh polls the keyboard, and another value is written as a character.
  const InterruptRegisters out = dos(0x0600, {.dx = 0xC9});
  EXPECT_EQ(out.ax & 0xFF, 0xC9);
  // The cast is needed because a plain char may be signed, and C9h would then compare as a
  // negative number.
  EXPECT_EQ(static_cast<uint8_t>(machine.row(1)[0]), 0xC9);
  EXPECT_EQ(dos(0x0600, {.dx = 0xFF}).ax & 0xFF, 0);  // no key waiting
  machine.pressKeys({keys::character('q')});
  EXPECT_EQ(dos(0x0600, {.dx = 0xFF}).ax & 0xFF, 'q');
}

TEST_F(Console, ReadLinesOfElevenAsTheVolumeNameEntryDoes) {
  struct Case {
    const char* typed;
    std::string first, rest;  // first read of 11 bytes, then the held bytes
  };
  // The line is stored with CR LF after it and handed out 11 bytes at a time. Ten letters and the
  // CR fill the first read, so the LF alone is left for the second.
  const Case cases[] = {
      {"abc", "abc\r\n", ""},
      {"", "\r\n", ""},
      {"ABCDEFGHIJK", "ABCDEFGHIJK", "\r\n"},
      {"ABCDEFGHIJ", "ABCDEFGHIJ\r", "\n"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJK", "LMNO\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The framework runs the setup once per test, so the cases after the first need it called by
    // hand.
    SetUp();
    machine.typeLine(c.typed);
    InterruptRegisters r;
    EXPECT_EQ(readInput(r, 11), c.first);
    EXPECT_EQ(r.carry, 0);
    // With nothing held, a second read would wait for a key that the script does not have, so it
    // is made only when bytes remain.
    if (!c.rest.empty()) {
      EXPECT_EQ(readInput(r, 11), c.rest);  // no key needed
    }
  }
}

TEST_F(Console, LineEntryEchoesAtTheCursorAndBackspaceErases) {
  call(0x10, {.ax = 0x0200, .dx = 0x1344});  // row 20, column 69
  // Backspace takes "b" out of both the line and the screen, and Up adds nothing, which leaves
  // "ac".
  machine.pressKeys({keys::character('a'), keys::character('b'), keys::Backspace,
                     keys::character('c'), keys::Up, keys::Return});
  InterruptRegisters r;
  EXPECT_EQ(readInput(r, 20), "ac\r\n");
  EXPECT_EQ(machine.row(20).substr(68, 4), "ac  ");
  EXPECT_EQ(machine.cursorRow(), 21);  // Return echoes CR LF
  EXPECT_EQ(machine.cursorColumn(), 1);
}

TEST_F(Console, LineEntryShowsControlCharactersAndBackspaceRemovesBoth) {
  // Character 1 is echoed as "^A", two cells for one character. The second Backspace must clear
  // both, or "y" would not land in column 1.
  machine.pressKeys({keys::character('\x01'), keys::character('x')});
  machine.pressKeys({keys::Backspace, keys::Backspace, keys::character('y'), keys::Return});
  InterruptRegisters r;
  EXPECT_EQ(readInput(r, 20), "y\r\n");
  EXPECT_EQ(machine.row(1).substr(0, 4), "y   ");
}

TEST_F(Console, EscAbandonsTheLineAndStartsAgainBelow) {
  call(0x10, {.ax = 0x0200, .dx = 0x0004});
  machine.pressKeys({keys::character('a'), keys::Esc, keys::character('b'), keys::Return});
  InterruptRegisters r;
  EXPECT_EQ(readInput(r, 20), "b\r\n");
  // Esc echoes a backslash after the abandoned text. The new line then begins one row down in the
  // column where entry started, here column 5, hence the four blanks before "b".
  EXPECT_EQ(machine.row(1).substr(4, 3), "a\\ ");
  EXPECT_EQ(machine.row(2).substr(0, 6), "    b ");
}

TEST_F(Console, CtrlCCallsInt23hThenRestartsTheLine) {
  // With a break handler that returns, the read goes on: "a" is discarded, "^C" is echoed and only
  // "b" is delivered.
  installHandlers();
  machine.pressKeys({keys::character('a'), keys::CtrlC, keys::character('b'), keys::Return});
  InterruptRegisters r;
  EXPECT_EQ(readInput(r, 20), "b\r\n");
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(machine.row(1).substr(0, 4), "a^C ");
}

TEST_F(Console, CtrlCWithoutAHandlerEndsTheProgram) {
  data[0] = 5;
  machine.pressKeys({keys::CtrlC});
  // No handlers are installed here, so the break ends the program inside the call, and the exit
  // has to be caught by running the call as a program.
  const ProgramRun run = runToExit(machine, [](Pc& pc) {
    InterruptRegisters r{.ax = 0x0A00, .dx = 0, .ds = RealMemory::kDataSegment};
    pc.interrupt(0x21, r);
  });
  EXPECT_TRUE(run.exited) << run.failure;
  EXPECT_EQ(run.status, Machine::kBreakExitStatus);
}

TEST_F(Console, ConsoleLineHoldsAtMost127Characters) {
  for (int k = 0; k < 130; ++k)
    machine.pressKeys({keys::character('x')});
  machine.pressKeys({keys::Return});
  InterruptRegisters r;
  // The read asks for 200 bytes and gets 129, which are 127 characters and CR LF, so it is the
  // line's own limit that cuts the 130 keys short.
  EXPECT_EQ(readInput(r, 200), std::string(127, 'x') + "\r\n");
}

TEST_F(Console, ReadOfAnotherHandleOrUnmappedBufferFails) {
  EXPECT_EQ(dos(0x3F00, {.bx = 5, .cx = 1, .dx = 0, .ds = segments.data}).carry, 1);
  // Ten bytes from FFFCh would run past the end of the segment. Neither call has a key scripted,
  // so both must fail before waiting for the keyboard.
  EXPECT_EQ(dos(0x3F00, {.bx = 0, .cx = 10, .dx = 0xFFFC, .ds = segments.data}).carry, 1);
}

TEST_F(Console, BufferedInputIsBoundedAndCountsItsCharacters) {
  data[200] = 12;  // room for 11 characters and the CR
  machine.typeLine("abcdefghijklmn");
  dos(0x0A00, {.dx = 200, .ds = segments.data});
  // The first byte of the buffer gives its room including the CR, the second receives the count
  // without it, and the text starts at the third. Room for 12 therefore gives a count of 11, and
  // "l", "m" and "n" are neither stored nor echoed.
  EXPECT_EQ(data[201], 11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[202]), 12), "abcdefghijk\r");
  EXPECT_EQ(machine.row(1).substr(0, 12), "abcdefghijk ");
  EXPECT_EQ(machine.cursorRow(), 1);  // Return echoes CR only
  EXPECT_EQ(machine.cursorColumn(), 1);
}

}  // namespace
}  // namespace tarvin
