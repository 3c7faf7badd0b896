/*
 * Checks that criticalErrorPrompt shows the right text for an error code and drive word, waits for
 * Return or Esc, erases the text and leaves its verdict in action, startOver and quitRequested.
 * The codes are placed straight in program.data.criticalError, with no real fault behind them. One
 * table drives the test, and each case gets its own machine and program, so flags and screen text
 * cannot carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_prompts.h"
#include "program_fixture.h"

namespace tarvin {
namespace {

constexpr uint16_t kPrinterFlags = 0x8000;  // character device, in errorDriveWord

TEST(TarvinErrorPrompt, TextsAndAnswersForEveryKindOfCode) {
  const std::string startOver = "Press return to start over or Esc to quit.";
  const std::string notReadable = "The diskette in C: could not be read.";
  const std::string unformatted = "It may be unformatted or a non-DOS disk.";
  struct Case {
    uint16_t code;
    uint16_t driveWord;
    KeyStroke answer;
    std::vector<std::string> lines;  // rows 23 to 25 from column 38
    uint16_t action;
    int16_t startOver;
    int16_t quitRequested;
  };
  // Code 2 is the one that can be retried: Return sets action to 1, and the device flag in the
  // drive word chooses the printer text over the drive text. For the other codes Return sets
  // startOver and leaves action at 0. Esc sets quitRequested in either case. Codes 0, 10, 11 and
  // 15 have no text of their own and are shown in decimal. In the drive word, 1 stands for B: and
  // 2 for C:.
  const Case cases[] = {
      {2,
       0x0001,
       keys::Return,
       {"Drive B: is not ready.  Make it ready", "and press return or press Esc to quit", ""},
       1,
       0,
       0},
      {2,
       0x0001,
       keys::Esc,
       {"Drive B: is not ready.  Make it ready", "and press return or press Esc to quit", ""},
       0,
       0,
       1},
      {2,
       kPrinterFlags,
       keys::Return,
       {"The printer is not ready.", "Press return to retry or Esc to quit.", ""},
       1,
       0,
       0},
      {4, 0x0002, keys::Return, {notReadable, unformatted, startOver}, 0, 1, 0},
      {6, 0x0002, keys::Return, {notReadable, unformatted, startOver}, 0, 1, 0},
      {7, 0x0002, keys::Esc, {notReadable, unformatted, startOver}, 0, 0, 1},
      {8, 0x0002, keys::Return, {notReadable, unformatted, startOver}, 0, 1, 0},
      {12, 0x0002, keys::Return, {notReadable, unformatted, startOver}, 0, 1, 0},
      {9, kPrinterFlags, keys::Return, {"The printer is out of paper.", startOver, ""}, 0, 1, 0},
      {9, kPrinterFlags, keys::Esc, {"The printer is out of paper.", startOver, ""}, 0, 0, 1},
      {10,
       kPrinterFlags,
       keys::Return,
       {"An error has occurred in DOS. (10)", startOver, ""},
       0,
       1,
       0},
      {0, 0x0000, keys::Return, {"An error has occurred in DOS. (0)", startOver, ""}, 0, 1, 0},
      {11, 0x0000, keys::Esc, {"An error has occurred in DOS. (11)", startOver, ""}, 0, 0, 1},
      {15, 0x0000, keys::Return, {"An error has occurred in DOS. (15)", startOver, ""}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " word " << c.driveWord);
    TestMachine machine;
    Program program(machine);
    startProgram(program);
    program.data.criticalError.errorCode = c.code;
    program.data.criticalError.errorDriveWord = c.driveWord;
    std::vector<std::string> shown;
    // Queued ahead of the keys, so the rows are copied while the prompt still stands; afterwards
    // they are blank.
    machine.then([&](TestMachine& m) {
      for (int row = 23; row <= 25; ++row)
        shown.push_back(m.row(row).substr(37));
    });
    // Other keys, F10 and the arrows among them, are not answers.
    machine.pressKeys({keys::Down, keys::F(10), keys::Space, keys::character('y'), c.answer});
    criticalErrorPrompt(program);
    EXPECT_EQ(shown, (std::vector<std::string>{padded(c.lines[0], 43), padded(c.lines[1], 43),
                                               padded(c.lines[2], 43)}));
    for (int row = 23; row <= 25; ++row)
      EXPECT_EQ(machine.row(row), std::string(80, ' '));
    EXPECT_EQ(program.data.criticalError.action, c.action);
    EXPECT_EQ(program.data.state.startOver, c.startOver);
    EXPECT_EQ(program.data.state.quitRequested, c.quitRequested);
  }
}

}  // namespace
}  // namespace tarvin
