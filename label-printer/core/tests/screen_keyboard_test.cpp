/*
 * Drives the keyboard, cursor, text and clearing functions and reads their effects back. The
 * screen tests share the fixture's program and machine: start() comes first, the functions under
 * test act on program, and the expectations look at machine. Cursor and text state carries over
 * from one step to the next within a test, so the steps cannot be reordered. The upcasing test
 * works on plain buffers.
 */
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "screen_keyboard.h"

namespace tarvin {
namespace {

using ScreenTest = ProgramTest;

TEST_F(ScreenTest, KeysBecomeOneByteCodes) {
  start();
  struct Case {
    KeyStroke key;
    uint16_t code;
  };
  const Case cases[] = {
      {keys::Up, 30},           {keys::Down, 31},
      {keys::Left, 29},         {keys::Right, 28},
      {keys::Home, 200},        {keys::End, 201},
      {keys::PgUp, 202},        {keys::PgDn, 203},
      {keys::CtrlHome, 204},    {keys::CtrlEnd, 205},
      {keys::Ins, 206},         {keys::Del, 207},
      {keys::CtrlLeft, 209},    {keys::CtrlRight, 208},
      {keys::F(1), 210},        {keys::F(5), 214},
      {keys::F(10), 219},       {KeyStroke{0, 45}, 255},  // Alt-X
      {keys::Return, 13},       {keys::Esc, 27},
      {keys::Space, 32},        {keys::character('a'), 'a'},
      {KeyStroke{30, 7}, 30},  // Ctrl-^ acts as Up
      {KeyStroke{219, 0}, 219}, {keys::CtrlC, 3},
  };
  // All keys are queued before the first read, so the second loop also proves that they come out
  // in the order pressed.
  for (const Case& c : cases)
    machine.pressKeys({c.key});
  for (const Case& c : cases) {
    EXPECT_EQ(readKey(program), c.code) << int{c.key.character} << "/" << int{c.key.scan};
  }
}

TEST_F(ScreenTest, CursorAndHighlightedText) {
  start();
  setCursor(program, 7, 20);
  // A 0 keeps that coordinate: after (7, 20), (0, 0) changes nothing, (0, 3) moves only the column
  // and (9, 0) only the row.
  setCursor(program, 0, 0);
  EXPECT_EQ(machine.cursorRow(), 7);
  EXPECT_EQ(machine.cursorColumn(), 20);
  setCursor(program, 0, 3);
  EXPECT_EQ(machine.cursorRow(), 7);
  EXPECT_EQ(machine.cursorColumn(), 3);
  setCursor(program, 9, 0);
  EXPECT_EQ(machine.cursorRow(), 9);
  EXPECT_EQ(machine.cursorColumn(), 3);

  putAttrString(program, 4, 10, "Hi!", kAttrHighlight);
  EXPECT_EQ(machine.row(4).substr(8, 5), " Hi! ");
  for (int column = 8; column <= 14; ++column) {
    // "Hi!" from column 10 covers 10 to 12, so two cells on either side must keep the normal
    // attribute.
    bool inText = column >= 10 && column <= 12;
    EXPECT_EQ(machine.attribute(4, column), inText ? kAttrHighlight : kAttrNormal) << column;
  }
  EXPECT_EQ(machine.cursorRow(), 4);
  EXPECT_EQ(machine.cursorColumn(), 10);

  // Console text shows in the cells' attribute; a line feed starts a new line.
  setCursor(program, 4, 10);
  consoleWrite(program, "ab\ncd");
  EXPECT_EQ(machine.row(4).substr(8, 5), " ab! ");
  EXPECT_EQ(machine.attribute(4, 10), kAttrHighlight);
  EXPECT_EQ(machine.row(5).substr(0, 3), "cd ");

  clearScreen(program);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(machine.row(row), std::string(80, ' '));
  EXPECT_EQ(machine.attribute(4, 10), kAttrNormal);
}

TEST_F(ScreenTest, CursorHiddenAndRestored) {
  start();  // hides the cursor
  EXPECT_FALSE(machine.cursorVisible());
  showCursor(program);
  EXPECT_TRUE(machine.cursorVisible());
  hideCursor(program);
  EXPECT_FALSE(machine.cursorVisible());
}

TEST(TarvinUpcaseCopy, ChangesOnlyLetters) {
  char buffer[32] = "abz AZ 09 .-_{} \x81\xe9";
  // Source and destination may be the same buffer.
  upcaseCopy(buffer, buffer);
  EXPECT_STREQ(buffer, "ABZ AZ 09 .-_{} \x81\xe9");
  char copy[8];
  upcaseCopy(copy, "x");
  EXPECT_STREQ(copy, "X");
}

}  // namespace
}  // namespace tarvin
