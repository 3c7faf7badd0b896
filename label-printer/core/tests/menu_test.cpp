/*
 * Scripts key presses on a test machine, lets the menu loop consume them, and compares the screen,
 * the cell attributes and the program state with what the keys should have produced. Drives are
 * set up first, then the program is started, then keys and observers are queued, and runMenu() is
 * called last. Observers queued with then() run at their place between the keys, which is how a
 * test sees the screen while the menu is still waiting. The space bar ends a visit; several tests
 * call runMenu() again on the same program to check what carries over from one visit to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_volume.h"
#include "menu.h"
#include "program_fixture.h"

namespace tarvin {
namespace {

// Letters A: upward configured on `machine`, as many as `drives`, each
// described as /images/<letter>.img.
void configureDrives(TestMachine& machine, int drives) {
  for (int i = 0; i < drives; ++i) {
    const char letter = static_cast<char>('A' + i);
    // Adding 32 to an ASCII capital gives the small letter: 'A' is 65 and 'a' is 97, so the first
    // drive is described as /images/a.img.
    machine.setDrive(letter, openHostVolume("/nonexistent/tarvin-drive"),
                     std::string("/images/") + static_cast<char>(letter + 32) + ".img");
  }
}

class MenuTest : public ProgramTest {
 protected:
  void start(int drives) {
    // This start() hides the one without parameters in the base class, so the base version has to
    // be called by its qualified name.
    configureDrives(machine, drives);
    ProgramTest::start();
  }

  // Column and item the highlight was on when the menu was left.
  std::pair<int, int> leftOn() const {
    return {program.data.menu.menuColumn, program.data.menu.menuRow - 100};
  }
};

// The first screen with three drives, as rows of code page 437 bytes.
std::vector<std::string> firstScreen() {
  // menuScreen() leaves the drive line blank, so the description given by configureDrives() is
  // added here for A:, where the highlight begins.
  std::vector<std::string> rows = menuScreen(3);
  put(rows, 3, 45, "A: is /images/a.img");
  return rows;
}

TEST_F(MenuTest, FirstScreenCellByCell) {
  start(3);
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attributes;
  // Starts as true so that the check for a hidden cursor fails if the observer never runs.
  bool cursorVisible = true;
  // Queued ahead of the space bar: the highlight has to be captured while the menu waits, because
  // it is gone once runMenu() returns.
  machine.then([&](TestMachine& m) {
    for (int row = 1; row <= 25; ++row) {
      rows.push_back(m.row(row));
      attributes.emplace_back();
      for (int column = 1; column <= 80; ++column)
        attributes.back().push_back(m.attribute(row, column));
    }
    cursorVisible = m.cursorVisible();
  });
  machine.pressKeys({keys::Space});
  runMenu(program);

  const std::vector<std::string> expected = firstScreen();
  // The loop below indexes all 25 rows, so a missing observation has to stop the test here.
  ASSERT_EQ(rows.size(), 25u);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(rows[row], expected[row]) << "row " << row + 1;
    for (int column = 0; column < 80; ++column) {
      // These indexes count from 0: row 4 with columns 5 and 6 is screen row 5, columns 6 and 7.
      bool highlighted = row == 4 && (column == 5 || column == 6);  // "A:"
      EXPECT_EQ(attributes[row][column], highlighted ? kAttrHighlight : kAttrNormal)
          << "row " << row + 1 << " column " << column + 1;
    }
  }
  EXPECT_FALSE(cursorVisible);
  // Leaving the menu removes the highlight and fills the label fields.
  EXPECT_EQ(machine.attribute(5, 6), kAttrNormal);
  // No Return was pressed, so these are the choices marked at the start. "None" is heading 0, and
  // its name is filled in like that of a real heading.
  EXPECT_EQ(state().driveLetter, 'A');
  EXPECT_EQ(state().labelFormat, FormatNameExtSizeDate);
  EXPECT_EQ(state().headingInEffect, 0);
  EXPECT_STREQ(state().headingText, "None");
  EXPECT_EQ(state().redrawMenu, 0);
}

// Down and Up walk one chain: the drives (column 1), five formats (column 2) and three headings
// (column 3), with items counted from 0 in each column. With three drives there are 11 items, so 8
// Downs pass 3 drives and 5 formats and reach "None", and 10 reach the last heading.
TEST(TarvinMenuNavigation, OneChainOfItemsWithFixedEnds) {
  using K = KeyStroke;
  struct Case {
    int drives;
    std::vector<K> keys;
    std::pair<int, int> leftOn;  // column, item
  };
  auto downs = [](int n) { return std::vector<K>(static_cast<size_t>(n), keys::Down); };
  auto concat = [](std::vector<K> a, const std::vector<K>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // In the last case only the first Down moves the highlight. The menu ignores the keys after it,
  // so the visit ends on B:.
  const Case cases[] = {
      {3, {}, {1, 0}},
      {3, {keys::Up}, {1, 0}},                    // Up on A: stays
      {3, downs(2), {1, 2}},                      // C:
      {3, downs(3), {2, 0}},                      // Down on the last drive: Sample label
      {3, concat(downs(3), {keys::Up}), {1, 2}},  // Up on Sample label: the last drive
      {3, downs(8), {3, 0}},                      // "None"
      {3, concat(downs(8), {keys::Up}), {2, 4}},  // back to the last format
      {3, downs(10), {3, 2}},                     // "QOR Confidential"
      {3, downs(30), {3, 2}},                     // Down on the last heading stays
      {8, downs(4), {1, 4}},                      // D: goes on to E:
      {8, downs(8), {2, 0}},
      {1, {keys::Down}, {2, 0}},
      {1, concat({keys::Down}, {keys::Up, keys::Up}), {1, 0}},
      {3,
       {keys::Down, keys::Left, keys::Right, keys::Home, keys::End, keys::PgUp, keys::PgDn,
        keys::F(1), keys::F(9), keys::CtrlC, keys::Ins, keys::Del, keys::character('x')},
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.drives << " drives, " << c.keys.size() << " keys");
    // A new machine and program for each case put the highlight back on A: and keep leftover keys
    // out of the next case.
    TestMachine machine;
    Program program(machine);
    configureDrives(machine, c.drives);
    startProgram(program);
    for (const K& key : c.keys)
      machine.pressKeys({key});
    // The space bar makes runMenu() return without moving the highlight, so the stored position is
    // the one the case's keys led to.
    machine.pressKeys({keys::Space});
    runMenu(program);
    EXPECT_EQ(program.data.menu.menuColumn, c.leftOn.first);
    // menuRow holds the item number plus 100: 102 stands for item 2.
    EXPECT_EQ(program.data.menu.menuRow - 100, c.leftOn.second);
  }
}

TEST_F(MenuTest, EightOrMoreDrivesOfferAToH) {
  start(8);
  machine.pressKeys({keys::Space});
  runMenu(program);
  EXPECT_EQ(state().driveCount, 8);
  // Drives go down four rows and then into a second column. A: to D: stand at column 6 of rows 5
  // to 8, and E: to H: at column 16 of the same rows.
  EXPECT_EQ(machine.row(5).substr(2, 16), "==>A:<==     E: ");
  EXPECT_EQ(machine.row(8).substr(5, 12), "D:        H:");
}

TEST_F(MenuTest, ReturnMovesTheMarkersOfItsColumnOnly) {
  start(3);
  std::string highlightedRow;
  // Return marks an item but leaves the highlight on it, so the next three Downs count from B: and
  // pass C: and "Sample label" to reach "Filename".
  machine.pressKeys({keys::Down, keys::Return});                          // B:
  machine.pressKeys({keys::Down, keys::Down, keys::Down, keys::Return});  // "Filename"
  machine.pressKeys({keys::Down, keys::Down});  // "Filename.ext, size", unmarked
  machine.pressKeys({keys::Space});
  runMenu(program);
  EXPECT_EQ(machine.row(5).substr(0, 10), "\xBA    A:   ");
  EXPECT_EQ(machine.row(6).substr(0, 10), "\xBA ==>B:<==");
  EXPECT_EQ(machine.row(13).substr(2, 32), "==>Filename                 <== ");
  EXPECT_EQ(machine.row(16).substr(2, 32), "   Filename.ext, size, date     ");
  EXPECT_EQ(machine.row(20).substr(2, 29), "==>None                  <== ");
  // The space bar prints with the marked items, wherever the highlight is.
  EXPECT_EQ(state().driveLetter, 'B');
  EXPECT_EQ(state().labelFormat, FormatName);
  EXPECT_EQ(state().driveIndex, 1);
  EXPECT_EQ(state().formatIndex, FormatName);

  // The next visit resumes on the item where the space bar was pressed.
  uint8_t attribute = 0;
  // Row 15 is "Filename.ext, size", where the first visit ended. The observer looks before the
  // Down that follows moves the highlight on to the last format.
  machine.then([&](TestMachine& m) { attribute = m.attribute(15, 6); });
  machine.pressKeys({keys::Down, keys::Return, keys::Space});
  runMenu(program);
  EXPECT_EQ(attribute, kAttrHighlight);
  EXPECT_EQ(state().labelFormat, FormatNameExtSizeDate);
  EXPECT_EQ(machine.row(13).substr(2, 32), "   Filename                     ");
}

TEST_F(MenuTest, HeadingChoiceFillsHeadingText) {
  start(2);
  machine.pressKeys({keys::Up});  // stays on A:
  // With two drives, seven Downs reach "None" (2 drives and 5 formats), so nine reach the third
  // heading, index 2.
  machine.pressKeys({keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Down,
                     keys::Down, keys::Down, keys::Down, keys::Return, keys::Space});
  runMenu(program);
  EXPECT_EQ(state().headingIndex, 2);
  EXPECT_EQ(state().headingInEffect, 2);
  EXPECT_STREQ(state().headingText, "QOR Confidential");
}

TEST_F(MenuTest, VolumeNameIsUpperCasedAndServesOneVisit) {
  start(1);
  bool visible = false;
  std::string prompt;
  machine.pressKeys({keys::F(10)});
  // Runs between F10 and the typing, when the prompt is open and still empty. The text cursor
  // shows only during this entry.
  machine.then([&](TestMachine& m) {
    visible = m.cursorVisible();
    prompt = m.row(20).substr(44);
  });
  machine.typeLine("work disk");
  machine.pressKeys({keys::Space});
  runMenu(program);
  EXPECT_TRUE(visible);
  // The prompt's 24 characters, 11 for the name and one blank fill the 36 cells from column 45 to
  // the right edge.
  EXPECT_EQ(prompt, padded("Volume Name (11 chars): ", 36));
  EXPECT_EQ(state().volumeOverride, 1);
  EXPECT_STREQ(state().volumeName, "WORK DISK");
  EXPECT_FALSE(machine.cursorVisible());
  EXPECT_EQ(machine.row(20).substr(44), std::string(36, ' '));

  // A second visit without F10 drops the name, so it cannot end up on a later label by accident.
  machine.pressKeys({keys::Space});
  runMenu(program);
  EXPECT_EQ(state().volumeOverride, 0);
}

TEST_F(MenuTest, OverlongVolumeNameIsCutWithoutEchoOrLeftovers) {
  start(1);
  std::string echoed;
  machine.pressKeys({keys::F(10)});
  // Sixteen letters are typed and "abcdefghijk" is kept. The other five are neither stored nor
  // shown.
  for (char c : std::string("abcdefghijklmnop"))
    machine.pressKeys({keys::character(c)});
  machine.then([&](TestMachine& m) { echoed = m.row(20).substr(44); });
  machine.pressKeys({keys::Return});
  machine.pressKeys({keys::F(10)});  // a second entry replaces the first
  machine.typeLine("xy");
  machine.pressKeys({keys::Space});
  runMenu(program);
  EXPECT_EQ(echoed, "Volume Name (11 chars): abcdefghijk ");
  // The shorter second name must not keep the tail of the first, such as "XYCDEFGHIJK".
  EXPECT_STREQ(state().volumeName, "XY");
  EXPECT_EQ(machine.row(20).substr(44), std::string(36, ' '));
}

// Copies the characters of the screen without their attributes, so comparing two copies does not
// notice a moved highlight.
std::vector<std::string> screenRows(TestMachine& m) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row)
    rows.push_back(m.row(row));
  return rows;
}

TEST_F(MenuTest, VolumeEntryEditsOnlyItsRowAndEscCancelsIt) {
  start(1);
  std::vector<std::string> before, during, after;
  machine.then([&](TestMachine& m) { before = screenRows(m); });
  machine.pressKeys({keys::F(10)});
  machine.typeLine("first");
  // Ctrl-C, Tab and extended keys are ignored, Backspace takes back one
  // character, the 12th character finds no room.
  machine.pressKeys({keys::F(10), keys::Backspace, keys::character('a'), keys::character('b'),
                     keys::CtrlC, keys::character('\t'), keys::Left, keys::F(10), keys::Backspace});
  // After "a" there is room for ten of these twelve letters, c to l; m and n are dropped. The next
  // Backspace takes the l and 'Z' fills its place, which gives "acdefghijkZ".
  for (char c : std::string("cdefghijklmn"))
    machine.pressKeys({keys::character(c)});
  machine.pressKeys({keys::Backspace, keys::character('Z')});
  machine.then([&](TestMachine& m) { during = screenRows(m); });
  machine.pressKeys({keys::Esc});
  machine.then([&](TestMachine& m) { after = screenRows(m); });
  machine.pressKeys({keys::Space});
  runMenu(program);
  // The cancelled entry left the earlier name in effect.
  EXPECT_EQ(state().volumeOverride, 1);
  EXPECT_STREQ(state().volumeName, "FIRST");
  ASSERT_EQ(during.size(), 25u);
  // The entry is echoed as typed; capitals appear in the stored name once Return accepts it.
  EXPECT_EQ(during[19].substr(44), "Volume Name (11 chars): acdefghijkZ ");
  // With the prompt's own row put back, one comparison covers the rest of the screen. The check of
  // that row has to come first, since this overwrites it.
  during[19] = before[19];
  EXPECT_EQ(during, before) << "written outside the prompt's row";
  EXPECT_EQ(after, before);
  EXPECT_FALSE(machine.cursorVisible());

  // Esc in a visit without a typed name leaves none.
  machine.pressKeys({keys::F(10), keys::character('x'), keys::Esc, keys::Space});
  runMenu(program);
  EXPECT_EQ(state().volumeOverride, 0);
}

TEST_F(MenuTest, ReturnAloneGivesAnEmptyName) {
  start(1);
  machine.pressKeys({keys::F(10), keys::Return, keys::Space});
  runMenu(program);
  // The flag, not the length of the name, tells that a name was entered: an empty one still
  // overrides the volume label.
  EXPECT_EQ(state().volumeOverride, 1);
  EXPECT_STREQ(state().volumeName, "");
}

}  // namespace
}  // namespace tarvin
