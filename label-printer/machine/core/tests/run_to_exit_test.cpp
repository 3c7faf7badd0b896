// runToExit: a program run to its end, and every way it can end without
// 21h/4Ch reported as a failure.
#include "machine_fixture.h"

namespace tarvin {
namespace {

using RunToExit = MachineFixture;

// Works as the program for both tests below. It writes one letter to the printer (05h) and one to
// the screen (02h), waits on INT 16h, then exits through 4Ch with AL = 2 as its status.
void printAndExit(Pc& pc) {
  InterruptRegisters r{.ax = 0x0500, .dx = 'P'};
  pc.interrupt(0x21, r);
  r = {.ax = 0x0200, .dx = 'S'};
  pc.interrupt(0x21, r);
  r = {.ax = 0x0000};
  pc.interrupt(0x16, r);  // waits for one key
  // CX 2000h is the bit TextScreen keeps as kCursorOffBit, so the run reports an invisible cursor.
  r = {.ax = 0x0100, .cx = 0x2000};
  pc.interrupt(0x10, r);
  r = {.ax = 0x4C02};
  pc.interrupt(0x21, r);
}

TEST_F(RunToExit, ReportsStatusScreenPrinterAndCursor) {
  machine.pressKeys({keys::Space});
  const ProgramRun run = runToExit(machine, printAndExit);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.failure, "");
  ASSERT_EQ(run.rows.size(), 25u);
  EXPECT_EQ(run.rows[0].substr(0, 2), "S ");
  ASSERT_EQ(run.attributes.size(), 25u);
  EXPECT_EQ(run.attributes[0][0], 7);
  EXPECT_EQ(run.printed, std::vector<uint8_t>{'P'});
  // The run counts from 1: one letter moves the cursor from 0-based column 0 to 1, reported as row
  // 1, column 2.
  EXPECT_EQ(run.cursorRow, 1);
  EXPECT_EQ(run.cursorColumn, 2);
  EXPECT_FALSE(run.cursorVisible);
}

// No key is queued, so the program stops at INT 16h, after its S has reached the screen.
TEST_F(RunToExit, KeyScriptRunningOutIsAFailureWithTheScreen) {
  const ProgramRun run = runToExit(machine, printAndExit);
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.failure, "the key script ran out");
  EXPECT_EQ(run.rows.at(0)[0], 'S');
}

TEST_F(RunToExit, ReturnIsAFailure) {
  const ProgramRun run = runToExit(machine, [](Pc&) {});
  EXPECT_FALSE(run.exited);
  EXPECT_NE(run.failure.find("returned"), std::string::npos) << run.failure;
}

}  // namespace
}  // namespace tarvin
