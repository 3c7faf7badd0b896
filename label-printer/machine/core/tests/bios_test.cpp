// INT 10h and INT 16h as the label printer's screen layer calls them.
#include <stdexcept>
#include <string>

#include "machine_fixture.h"

namespace tarvin {
namespace {

using Bios = MachineFixture;

// The set calls take zero-based positions while the machine's accessors count from 1, so DX 1627h
// reads back as it was set but shows up as row 23 and column 40. The shape is read back with its
// hiding bit intact.
TEST_F(Bios, CursorPositionAndShapeReadBackAsSet) {
  call(0x10, {.ax = 0x0200, .bx = 0, .dx = 0x1627});  // row 22, column 39 (0-based)
  call(0x10, {.ax = 0x0100, .cx = 0x2607});
  const InterruptRegisters r = call(0x10, {.ax = 0x0300, .bx = 0});
  EXPECT_EQ(r.dx, 0x1627);
  EXPECT_EQ(r.cx, 0x2607);
  EXPECT_EQ(machine.cursorRow(), 23);
  EXPECT_EQ(machine.cursorColumn(), 40);
  EXPECT_FALSE(machine.cursorVisible());  // bit 13 hides it
  call(0x10, {.ax = 0x0100, .cx = 0x0607});
  EXPECT_TRUE(machine.cursorVisible());
}

TEST_F(Bios, StartsWithBlankScreenAndVisibleCursorAtTopLeft) {
  EXPECT_EQ(machine.row(1), std::string(80, ' '));
  EXPECT_EQ(machine.attribute(25, 80), 7);
  EXPECT_EQ(machine.cursorRow(), 1);
  EXPECT_EQ(machine.cursorColumn(), 1);
  EXPECT_TRUE(machine.cursorVisible());
}

TEST_F(Bios, WriteCharacterAndAttributeLeavesCursor) {
  call(0x10, {.ax = 0x0200, .dx = 0x0403});
  // AL holds the character, BL the attribute and CX the repeat count. Starting at zero-based
  // column 3, the three cells are 1-based columns 4 to 6, so column 7 keeps attribute 7.
  call(0x10, {.ax = 0x0941, .bx = 0x0070, .cx = 3});
  EXPECT_EQ(machine.row(5).substr(0, 8), "   AAA  ");
  EXPECT_EQ(machine.attribute(5, 4), 112);
  EXPECT_EQ(machine.attribute(5, 6), 112);
  EXPECT_EQ(machine.attribute(5, 7), 7);
  EXPECT_EQ(machine.cursorColumn(), 4);
}

TEST_F(Bios, WriteCharacterRunsOnToNextRowAndStopsAtScreenEnd) {
  call(0x10, {.ax = 0x0200, .dx = 0x004E});  // row 1, column 79
  call(0x10, {.ax = 0x0942, .bx = 0x0007, .cx = 3});
  EXPECT_EQ(machine.row(1).substr(78), "BB");
  EXPECT_EQ(machine.row(2)[0], 'B');
  call(0x10, {.ax = 0x0200, .dx = 0x184F});  // last cell
  // Only one cell is left from here, so 499 of the 500 repeats must be dropped. The blank checked
  // in column 79 shows that the count does not run backwards.
  call(0x10, {.ax = 0x0943, .bx = 0x0007, .cx = 500});
  EXPECT_EQ(machine.row(25)[79], 'C');
  EXPECT_EQ(machine.row(25)[78], ' ');
}

TEST_F(Bios, ScrollWindowClearsWholeScreenEvenBeyondRow25) {
  print("hello\r\nworld");
  call(0x10, {.ax = 0x0200, .dx = 0x0000});
  // Gives the top left cell attribute 112, so that the check for attribute 7 at the end proves
  // that clearing resets colours as well as text.
  call(0x10, {.ax = 0x0941, .bx = 0x0070, .cx = 1});
  // AL = 0 clears the window instead of moving it, and BH supplies the fill attribute. The bottom
  // row, 35, lies below the screen and has to be clipped.
  call(0x10, {.ax = 0x0600, .bx = 0x0700, .cx = 0x0000, .dx = 0x234F});  // rows 0-35
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(machine.row(row), std::string(80, ' '));
  EXPECT_EQ(machine.attribute(1, 1), 7);
}

TEST_F(Bios, ScrollWindowMovesOnlyItsCells) {
  print("aaaa\r\nbbbb\r\ncccc");
  // Rows 0-2, columns 1-2 up by one line, filled with attribute 112.
  call(0x10, {.ax = 0x0601, .bx = 0x7000, .cx = 0x0001, .dx = 0x0202});
  // Only the middle two cells move: the outer "a" of each side stays and "bb" comes up between
  // them, giving "abba".
  EXPECT_EQ(machine.row(1).substr(0, 4), "abba");
  EXPECT_EQ(machine.row(2).substr(0, 4), "bccb");
  EXPECT_EQ(machine.row(3).substr(0, 4), "c  c");
  EXPECT_EQ(machine.attribute(3, 2), 112);
  EXPECT_EQ(machine.attribute(3, 1), 7);
}

TEST_F(Bios, KeyboardReturnsCharacterInAlAndScanInAh) {
  // Keys without a character give AL = 0, as Up does with 4800h. Ctrl-C arrives here as the plain
  // key 2E03h, since the BIOS read does not treat it as a break.
  machine.pressKeys({keys::Up, keys::F(10), keys::Return, keys::character('a'), keys::CtrlC});
  const std::vector<uint16_t> expected{0x4800, 0x4400, 0x1C0D, 0x1E61, 0x2E03};
  for (uint16_t ax : expected)
    EXPECT_EQ(call(0x16, {.ax = 0x0000}).ax, ax);
}

TEST_F(Bios, ScriptActionsRunWhenTheKeyboardReachesThem) {
  int ran = 0;
  machine.pressKeys({keys::Esc});
  machine.then([&](TestMachine&) { ++ran; });
  machine.pressKeys({keys::Space});
  EXPECT_EQ(call(0x16, {}).ax, 0x011B);
  // The action sits behind Esc in the script, so reading Esc must not run it. The next read runs
  // it on the way to Space.
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(call(0x16, {}).ax, 0x3920);
  EXPECT_EQ(ran, 1);
}

TEST_F(Bios, KeyScriptRunningOutOutsideARunIsAnErrorOfTheTest) {
  try {
    call(0x16, {});
    ADD_FAILURE() << "the keyboard waited with no key in the script";
  } catch (const std::logic_error& error) {
    // Checks the text too, so that a logic_error raised for some other reason does not pass.
    EXPECT_NE(std::string(error.what()).find("key script ran out"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarvin
