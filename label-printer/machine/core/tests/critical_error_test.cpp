// DOS's critical-error call into the program for faults of a drive and of the
// printer: the registers the handler gets, retry and ignore, and the handler
// using the BIOS and DOS console itself while it runs.
#include <memory>

#include "fake_volume.h"
#include "machine_fixture.h"

namespace tarvin {
namespace {

// Puts a faulty disk in drive B: and a healthy one in A:, then makes DOS calls that run into the
// fault and looks at what the handler was told and what the caller got back. The tests steer the
// disk through the shared `disk` state, which still reaches the volume after the machine has taken
// ownership of it. The handler's answer decides what follows: 0 ignores the fault and 1 repeats
// the operation.
class CriticalError : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    auto volume = std::make_unique<FakeVolume>(disk);
    volume->setSpace(VolumeSpace{1024, 354, 100, 512, 2});
    volume->setLabel("LABEL");
    volume->add("", "FILE.TXT", 0, 10);
    machine.setDrive('A', std::make_unique<FakeVolume>(other));
    machine.setDrive('B', std::move(volume));
    // Installed for each test here, so a test that wants no handler has to clear the vector
    // itself.
    installHandlers();
  }

  InterruptRegisters findFirst() {
    return dos(0x4E00, {.cx = 0x10, .dx = putString(0, "B:\\*.*"), .ds = segments.data});
  }
  InterruptRegisters labelSearch() {
    // Builds an extended FCB: the FFh marker, the attribute at offset 6, the drive at offset 7
    // with 2 for B:, and 11 question marks that match any label. It sits at 100 to stay clear of
    // the path that findFirst puts at 0.
    data[100] = 0xFF;
    data[106] = kAttrVolumeLabel;
    data[107] = 2;
    std::memset(&data[108], '?', 11);
    return dos(0x1100, {.dx = 100, .ds = segments.data});
  }

  FakeVolume::Shared disk, other;
};

TEST_F(CriticalError, DiskFaultsReachTheHandlerWithDriveAndCode) {
  struct Case {
    DiskFault fault;
    uint16_t code;
  };
  for (const Case c : {Case{DiskFault::NotReady, 2}, Case{DiskFault::DataError, 4},
                       Case{DiskFault::UnknownMedium, 7}, Case{DiskFault::GeneralFailure, 12}}) {
    // The calls pile up in the fixture, so the list is emptied to let each case count its own.
    criticalErrors.clear();
    disk.fault = c.fault;
    const InterruptRegisters r = dos(0x3600, {.dx = 2});
    ASSERT_EQ(criticalErrors.size(), 1u);
    // The call numbers drives from 1, so B: is 2 in DL, but the handler gets it counted from 0, as
    // 1 in AL. The mask leaves the other bits of AH unchecked.
    EXPECT_EQ(criticalErrors[0].ax & 0x80FF, 0x0001);  // AH bit 7 clear, AL = B:
    EXPECT_EQ(criticalErrors[0].di, c.code);
    EXPECT_NE(r.ax, 0xFFFF);  // ignored: plausible figures, not "invalid drive"
  }
}

TEST_F(CriticalError, IgnoredDiskFaultsGiveNoEntryWithoutAFurtherFault) {
  disk.fault = DiskFault::DataError;
  InterruptRegisters r = findFirst();
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(criticalErrors.size(), 1u);
  EXPECT_EQ(labelSearch().ax & 0xFF, 0xFF);
  EXPECT_EQ(criticalErrors.size(), 2u);
  // A working first search is needed to leave a record that the next call can continue from. The
  // fault then comes back and strikes the continuation, which ends as "no more files", 18.
  disk.fault = DiskFault::None;
  ASSERT_EQ(findFirst().carry, 0);
  disk.fault = DiskFault::GeneralFailure;
  r = dos(0x4F00);
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 18);
  EXPECT_EQ(criticalErrors.size(), 3u);
}

TEST_F(CriticalError, RetryRepeatsTheOperationUntilTheDriveIsReady) {
  disk.fault = DiskFault::NotReady;
  int prompts = 0;
  answerCriticalError = [&](InterruptRegisters&) -> uint8_t {
    if (++prompts == 3) disk.fault = DiskFault::None;  // the door is closed now
    return 1;
  };
  const InterruptRegisters r = findFirst();
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(prompts, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dta() + 30)), "FILE.TXT");
  // The answer clears the fault only when the count is exactly 3, so without this reset the second
  // half would retry without end.
  prompts = 0;
  disk.fault = DiskFault::NotReady;
  EXPECT_EQ(labelSearch().ax & 0xFF, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dta() + 8), 11), "LABEL      ");
}

TEST_F(CriticalError, WithoutAHandlerTheCallFails) {
  // A vector of 0:0 stands for no handler. It replaces the one from the setup, and the empty list
  // at the end shows that the old one is no longer called.
  dos(0x2524, {.dx = 0, .ds = 0});
  disk.fault = DiskFault::NotReady;
  EXPECT_EQ(dos(0x3600, {.dx = 2}).ax, 0xFFFF);
  EXPECT_EQ(findFirst().carry, 1);
  EXPECT_TRUE(criticalErrors.empty());
}

TEST_F(CriticalError, PrinterFaultsCarryTheCharacterDeviceFlag) {
  // Two bytes are accepted and the fault, with code 9, starts at the third, so "c" and "d" raise
  // one error each.
  machine.failPrinterAt(2, 9);
  for (char c : std::string("abcd"))
    dos(0x0500, {.dx = static_cast<uint8_t>(c)});
  // The first two bytes go through; each later one raises the error and,
  // ignored, is dropped.
  EXPECT_EQ(std::string(machine.printed().begin(), machine.printed().end()), "ab");
  ASSERT_EQ(criticalErrors.size(), 2u);
  EXPECT_EQ(criticalErrors[0].ax & 0x8000, 0x8000);
  EXPECT_EQ(criticalErrors[0].di, 9);
}

TEST_F(CriticalError, PrinterRetryResendsTheByteOnceTheFaultIsCleared) {
  machine.failPrinterAt(1, 2);
  answerCriticalError = [&](InterruptRegisters&) -> uint8_t {
    // Each call is recorded before its answer is asked for, so a size of 2 means the second
    // failure of "y". The retry after it sends "y" once, and "z" follows without an error.
    if (criticalErrors.size() == 2) machine.clearPrinterFault();
    return 1;
  };
  for (char c : std::string("xyz"))
    dos(0x0500, {.dx = static_cast<uint8_t>(c)});
  EXPECT_EQ(std::string(machine.printed().begin(), machine.printed().end()), "xyz");
  EXPECT_EQ(criticalErrors.size(), 2u);
  EXPECT_EQ(criticalErrors[1].di, 2);
}

TEST_F(CriticalError, HandlerMayUseBiosAndConsoleWhileItRuns) {
  // The code entry is built from a lambda without captures, so the machine and the prompt have to
  // be reached through static variables. The pointer is assigned separately because a static is
  // initialised only once.
  static TestMachine* current = nullptr;
  current = &machine;
  static auto prompt = [](InterruptRegisters& r) {
    InterruptRegisters io{.ax = 0x0200, .dx = 0x1625};
    current->interrupt(0x10, io);
    for (char c : std::string("Not ready")) {
      io = {.ax = 0x0200, .dx = static_cast<uint8_t>(c)};
      current->interrupt(0x21, io);
    }
    io = {.ax = 0x0000};
    current->interrupt(0x16, io);
    // Replaces AL with the answer, 1 for Return and 0 for another key, and keeps AH as it came.
    r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | ((io.ax & 0xFF) == 13 ? 1 : 0));
  };
  entries[1] = CodeEntry{[](void*, InterruptRegisters& r) { prompt(r); }};
  // Loads the program again so that the machine works with the replaced entry.
  segments = machine.load(entries, data);
  disk.fault = DiskFault::NotReady;
  // Queued ahead of Return, so it runs while the handler waits for its key. The drive is then
  // ready by the time the handler answers retry.
  machine.then([&](TestMachine&) { disk.fault = DiskFault::None; });  // the door is closed
  machine.pressKeys({keys::Return});
  EXPECT_EQ(findFirst().carry, 0);
  EXPECT_EQ(machine.row(23).substr(37, 9), "Not ready");
}

}  // namespace
}  // namespace tarvin
