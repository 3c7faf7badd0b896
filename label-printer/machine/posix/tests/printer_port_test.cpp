// The printer port on real targets: files, devices, FIFOs and commands, and
// the critical-error codes their faults become.
#include "printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

  static PrinterStatus print(PrinterPort& port, std::string_view bytes) {
    for (char c : bytes) {
      const PrinterStatus status = port.write(static_cast<uint8_t>(c));
      if (status != PrinterStatus::Ok) return status;
    }
    return PrinterStatus::Ok;
  }

  dostest::ScratchDirectory scratch{"tarvin-printer"};
  const fs::path directory{scratch.path()};
};

TEST_F(PrinterPortTest, FileIsCreatedThenAppendedTo) {
  const fs::path file = directory / "out.prn";
  {
    PrinterPort port(file.string());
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
  EXPECT_EQ(dostest::readFile(file), "b");
}

TEST_F(PrinterPortTest, FullDeviceIsOutOfPaper) {
  // The port creates a missing target: only the real device may be opened.
  struct stat device {};
  if (::stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) {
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

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(port.write('a'), PrinterStatus::Ok);
  char got = 0;
  EXPECT_EQ(::read(reader, &got, 1), 1);
  EXPECT_EQ(got, 'a');

  // A reader that stops reading: the pipe fills up and the printer is busy.
  PrinterStatus status = PrinterStatus::Ok;
  for (int k = 0; k < (1 << 20) && status == PrinterStatus::Ok; ++k)
    status = port.write('f');
  EXPECT_EQ(status, PrinterStatus::NotReady);

  ::close(reader);
  EXPECT_EQ(port.write('z'), PrinterStatus::WriteFault);  // the reader went away
  EXPECT_EQ(port.write('z'), PrinterStatus::NotReady);    // reopened: no reader now
}

TEST_F(PrinterPortTest, CommandReceivesEveryByteByTheTimeItIsClosed) {
  const fs::path file = directory / "piped";
  PrinterPort port("|cat > '" + file.string() + "'; echo noise");
  const std::string label =
      "\x1b"
      "C\x00\x01 LABEL\r\n\x0c";
  EXPECT_EQ(print(port, std::string_view(label.data(), 12)), PrinterStatus::Ok);
  port.close();
  EXPECT_EQ(dostest::readFile(file), std::string(label.data(), 12));
}

TEST_F(PrinterPortTest, CommandThatEndedIsAWriteFaultAndIsStartedAgain) {
  const fs::path file = directory / "count";
  PrinterPort port("|echo started >> '" + file.string() + "'", 5s);
  PrinterStatus status = PrinterStatus::Ok;
  for (int k = 0; k < (1 << 20) && status == PrinterStatus::Ok; ++k)
    status = port.write('x');
  EXPECT_EQ(status, PrinterStatus::WriteFault);
  port.write('x');  // starts the command afresh
  port.close();
  EXPECT_EQ(dostest::readFile(file), "started\nstarted\n");
}

}  // namespace
}  // namespace tarvin
