// The printer port on real targets: files, devices, FIFOs and commands, and
// the critical-error codes their faults become.
#include "printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "files.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Feeds bytes one at a time to a PrinterPort on a real target, and checks the status of the writes
// and what reached that target. The port carries the state from one write to the next: whether the
// target is open, which form was completed last and what failed. Tests therefore read lastForm and
// failureReport after the form feed or fault that settles them, and offer a refused byte again to
// see whether the port recovers.
class PrinterPortTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test builds paths on an empty
  // folder name.
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

  // Stops at the first refused byte and sends none after it; the caller gets the status but not
  // the position.
  static PrinterStatus print(PrinterPort& port, std::string_view bytes) {
    for (char c : bytes) {
      const PrinterStatus status = port.write(static_cast<uint8_t>(c));
      if (status != PrinterStatus::Ok) return status;
    }
    return PrinterStatus::Ok;
  }

  dostest::ScratchDirectory scratch{"tarvin-printer"};
  // Initialised from scratch, so it must stay declared after it: members are initialised in
  // declaration order.
  const fs::path directory{scratch.path()};
};

TEST_F(PrinterPortTest, FileIsCreatedThenAppendedTo) {
  const fs::path file = directory / "out.prn";
  {
    PrinterPort port(file.string());
    // The literal is split after \x1b because C is a hex digit, and \x1bC would be read as a
    // single escape.
    EXPECT_EQ(print(port,
                    "\x1b"
                    "C\r\n"),
              PrinterStatus::Ok);
    EXPECT_EQ(dostest::readFile(file),
              "\x1b"
              "C\r\n");  // unbuffered: there before the close
  }
  PrinterPort again(file.string());
  EXPECT_EQ(print(again, "more"), PrinterStatus::Ok);
  again.close();
  EXPECT_EQ(dostest::readFile(file),
            "\x1b"
            "C\r\nmore");
}

TEST_F(PrinterPortTest, TargetThatCannotBeOpenedIsNotReadyUntilItCanBe) {
  const fs::path file = directory / "later" / "out.prn";
  PrinterPort port(file.string());
  EXPECT_EQ(port.write('a'), PrinterStatus::NotReady);
  EXPECT_EQ(port.write('a'), PrinterStatus::NotReady);
  fs::create_directories(file.parent_path());
  EXPECT_EQ(port.write('b'), PrinterStatus::Ok);
  port.close();
  // The two refused bytes were not kept for later: the file holds just the b.
  EXPECT_EQ(dostest::readFile(file), "b");
}

TEST_F(PrinterPortTest, FullDeviceIsOutOfPaper) {
  // The port creates a missing target: only the real device may be opened.
  if (!dostest::isCharacterDevice("/dev/full")) {
    GTEST_SKIP() << "/dev/full is not a character device here";
  }
  PrinterPort port("/dev/full");
  EXPECT_EQ(port.write('x'), PrinterStatus::OutOfPaper);
  EXPECT_EQ(port.write('x'), PrinterStatus::OutOfPaper);
}

TEST_F(PrinterPortTest, FifoIsNotReadyWithoutReaderOrWhileFullAndFaultsWhenReaderGoes) {
  const fs::path fifo = directory / "lp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrinterPort port(fifo.string(), 50ms);
  EXPECT_EQ(port.write('a'), PrinterStatus::NotReady);  // nobody reads: absent device

  // Without O_NONBLOCK this open would wait for a writer, and the port has none open after its
  // refusal.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(port.write('a'), PrinterStatus::Ok);
  char got = 0;
  EXPECT_EQ(::read(reader, &got, 1), 1);
  EXPECT_EQ(got, 'a');

  // A reader that stops reading: the pipe fills up and the printer is busy.
  PrinterStatus status = PrinterStatus::Ok;
  // The bound of 1048576 bytes lies far above the usual 64K pipe capacity, so the loop ends by a
  // refusal and cannot run forever.
  for (int k = 0; k < (1 << 20) && status == PrinterStatus::Ok; ++k)
    status = port.write('f');
  EXPECT_EQ(status, PrinterStatus::NotReady);

  ::close(reader);
  EXPECT_EQ(port.write('z'), PrinterStatus::WriteFault);  // the reader went away
  EXPECT_EQ(port.write('z'), PrinterStatus::NotReady);    // reopened: no reader now
}

TEST_F(PrinterPortTest, FileTellsWhereFormsWentOnceOneIsComplete) {
  PrinterPort port((directory / "out.prn").string());
  EXPECT_EQ(print(port, "label"), PrinterStatus::Ok);
  EXPECT_EQ(port.lastForm(), "");
  EXPECT_EQ(print(port, "\r\n\x0c"), PrinterStatus::Ok);
  EXPECT_EQ(port.lastForm(), (directory / "out.prn").string());
}

TEST_F(PrinterPortTest, FileAtTheSizeLimitIsOutOfPaper) {
  // In a child of its own: the limit and the signal it raises stay there.
  const fs::path file = directory / "limited.prn";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Soft and hard limit are both 100 bytes: of the 200 writes offered, 100 succeed and the next
    // one fails. Going past the limit also raises SIGXFSZ, which by default ends the process,
    // hence the check for a normal exit below.
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PrinterPort port(file.string());
    PrinterStatus status = PrinterStatus::Ok;
    for (int k = 0; k < 200 && status == PrinterStatus::Ok; ++k)
      status = port.write('x');
    ::_exit(status == PrinterStatus::OutOfPaper ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not out of paper";
  EXPECT_EQ(fs::file_size(file), 100u);
}

TEST_F(PrinterPortTest, CommandRunsOncePerFormAndGetsEveryByte) {
  const fs::path file = directory / "piped";
  const fs::path runs = directory / "runs";
  PrinterPort port("|echo run >> '" + runs.string() + "'; cat >> '" + file.string() +
                   "'; echo noise");
  // The length is given because the form holds a zero byte, at which a plain literal would end.
  const std::string form = std::string(
      "\x1b"
      "C\x00\x01 LABEL\r\n\x0c",
      13);
  EXPECT_EQ(print(port, form), PrinterStatus::Ok);
  // The form feed waited for the command: the form is there.
  EXPECT_EQ(dostest::readFile(file), form);
  EXPECT_EQ(port.lastForm(),
            "|echo run >> '" + runs.string() + "'; cat >> '" + file.string() + "'; echo noise");
  EXPECT_EQ(print(port, form + "\x1b\x32"), PrinterStatus::Ok);
  port.close();
  EXPECT_EQ(dostest::readFile(file), form + form + "\x1b\x32");
  // Three runs: one for each of the two forms, and one for the two bytes after them, which close
  // hands over without a form feed.
  EXPECT_EQ(dostest::readFile(runs), "run\nrun\nrun\n");
  EXPECT_EQ(port.failureReport(), "");
}

TEST_F(PrinterPortTest, CommandThatFailsIsAWriteFaultWithItsErrorsKept) {
  struct Case {
    std::string command;
    std::string report;
  };
  // Each command first reads its whole input, so that the failure shows at the form feed and not
  // as a broken pipe earlier. The second writes seven error lines, of which the report keeps the
  // last five, 3 to 7.
  const Case cases[] = {
      {"|cat >/dev/null; exit 4",
       "the printer command \"cat >/dev/null; exit 4\" failed with "
       "exit status 4\n"},
      {"|cat >/dev/null; for n in 1 2 3 4 5 6 7; do echo line $n >&2; done; exit 1",
       "the printer command \"cat >/dev/null; for n in 1 2 3 4 5 6 7; do echo line $n >&2; "
       "done; exit 1\" failed with exit status 1; its last error output:\n"
       "line 3\nline 4\nline 5\nline 6\nline 7\n"},
      {"|cat >/dev/null; kill -9 $$",
       "the printer command \"cat >/dev/null; kill -9 $$\" was ended by signal 9 (Killed)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrinterPort port(c.command);
    EXPECT_EQ(print(port, "label\r\n"), PrinterStatus::Ok);
    EXPECT_EQ(port.write(0x0C), PrinterStatus::WriteFault);
    EXPECT_EQ(port.lastForm(), "");
    EXPECT_EQ(port.failureReport(), c.report);
  }
}

TEST_F(PrinterPortTest, CommandStillAtWorkAtTheFormFeedIsNotReadyUntilItEnds) {
  const fs::path file = directory / "slow";
  // The command outlasts its input by 0.3 s while the port waits 50 ms, so the first form feed is
  // answered before the command ends.
  PrinterPort port("|cat > '" + file.string() + "'; sleep 0.3", 50ms);
  EXPECT_EQ(print(port, "label"), PrinterStatus::Ok);
  EXPECT_EQ(port.write(0x0C), PrinterStatus::NotReady);
  PrinterStatus status = PrinterStatus::NotReady;
  for (int retry = 0; retry < 100 && status == PrinterStatus::NotReady; ++retry)
    status = port.write(0x0C);  // the form feed offered again: not sent twice
  EXPECT_EQ(status, PrinterStatus::Ok);
  EXPECT_EQ(dostest::readFile(file), "label\x0c");
  EXPECT_NE(port.lastForm(), "");
}

TEST_F(PrinterPortTest, CommandThatStopsReadingIsAWriteFaultAndIsStartedAgain) {
  const fs::path file = directory / "count";
  PrinterPort port("|echo started >> '" + file.string() + "'", 5s);
  PrinterStatus status = PrinterStatus::Ok;
  // The command never reads, yet early bytes may still fit in the pipe; the fault comes once the
  // command has ended.
  for (int k = 0; k < (1 << 20) && status == PrinterStatus::Ok; ++k)
    status = port.write('x');
  EXPECT_EQ(status, PrinterStatus::WriteFault);
  EXPECT_EQ(port.failureReport(), "the printer command \"echo started >> '" + file.string() +
                                      "'\" stopped reading before the end of the form\n");
  port.write('x');  // starts the command afresh
  port.close();
  EXPECT_EQ(dostest::readFile(file), "started\nstarted\n");
}

}  // namespace
}  // namespace tarvin
