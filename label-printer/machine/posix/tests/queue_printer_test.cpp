// The printer over a print queue, with a CUPS scheduler of the test's own: a job per label,
// or a job per sheet, that the queue's filters (pdftops, then Ghostscript) keep as text; what
// the free row says; and the faults, each retried by the same byte without a second print.
#include "queue_printer.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "label_stocks.h"
#include "label_streams.h"
#include "print_scheduler.h"
#include "program_run.h"
#include "program_state.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

using render::Bytes;
using Clock = std::chrono::steady_clock;

// Label `n`: names with extensions of 5 + n files, the last FILE(5 + n).TXT.
Bytes label(int n) {
  return render::printedLabel(FormatNameExt, 0, 5 + n);
}

class QueuePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_EQ(scheduler_.problem(), "");
    ASSERT_EQ(scheduler_.addQueue("labels", output_, dostest::PrintScheduler::kPdfPrinterDriver),
              "")
        << scheduler_.log();
    ASSERT_EQ(::setenv("CUPS_SERVER", scheduler_.server().c_str(), 1), 0);
  }
  void TearDown() override { ::unsetenv("CUPS_SERVER"); }

  // Hands the bytes over one by one; the first status that is not Ok.
  static PrinterStatus print(Printer& printer, const Bytes& bytes) {
    for (const uint8_t byte : bytes) {
      const PrinterStatus status = printer.write(byte);
      if (status != PrinterStatus::Ok) return status;
    }
    return PrinterStatus::Ok;
  }

  // The jobs the scheduler completed, a line each.
  size_t completedJobs() {
    const dostest::ProgramRun jobs =
        scheduler_.administer("/usr/bin/lpstat", {"-W", "completed", "-o"});
    return static_cast<size_t>(std::count(jobs.output.begin(), jobs.output.end(), '\n'));
  }

  // The text Ghostscript finds on the pages of the queue's PostScript output: none when a
  // filter made the page one image.
  std::string textOfOutput() {
    return dostest::runProgram({.program = "/usr/bin/gs",
                                .arguments = {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                              "-sDEVICE=txtwrite", "-sOutputFile=-", output_}})
        .output;
  }

  // The page size Ghostscript gave the queue's PostScript output, in points: its
  // %%HiResBoundingBox, which ps2write sets to the page. {0, 0} without one.
  std::pair<double, double> outputPageSize() {
    const std::string postscript = dostest::readFile(output_);
    const size_t at = postscript.find("%%HiResBoundingBox: 0 0 ");
    std::pair<double, double> size{0, 0};
    if (at != std::string::npos) {
      std::sscanf(postscript.c_str() + at, "%%%%HiResBoundingBox: 0 0 %lf %lf", &size.first,
                  &size.second);
    }
    return size;
  }

  dostest::ScratchDirectory scratch_{"tarvin-queue"};
  dostest::PrintScheduler scheduler_{scratch_.path()};
  const std::string output_ = scratch_ / "printed.ps";
};

TEST_F(QueuePrinterTest, EveryLabelIsAJobThatStaysTextThroughTheFilters) {
  QueuePrinter printer("labels");
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const auto submitted = Clock::now();
    ASSERT_EQ(print(printer, label(n)), PrinterStatus::Ok) << printer.failureReport();
    EXPECT_EQ(printer.lastFormNotice(), "Label sent to labels (job " + std::to_string(n) + ")");
    ASSERT_TRUE(scheduler_.waitForJobs()) << scheduler_.log();
    RecordProperty("label_through_queue_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        Clock::now() - submitted)
                                        .count()));
    EXPECT_EQ(completedJobs(), static_cast<size_t>(n));
    // The label's own words, and its size as the page's.
    const std::string text = textOfOutput();
    EXPECT_NE(text.find(n == 1 ? "FILE06.TXT" : "FILE07.TXT"), std::string::npos) << text;
    EXPECT_EQ(outputPageSize(), (std::pair<double, double>{252, 72}));
  }
  printer.close();
  EXPECT_EQ(printer.failureReport(), "");
  EXPECT_EQ(completedJobs(), 2u);
}

TEST_F(QueuePrinterTest, ASheetIsOneJobWhenFullAndAtTheEnd) {
  QueuePrinter printer("labels", SheetChoice{render::avery5161(), 19});
  const char* said[] = {"Label 19 of 20 on the sheet for labels",
                        "Label 20 of 20 on the sheet for labels",
                        "Label 1 of 20 on the sheet for labels"};
  const size_t jobs[] = {0, 1, 1};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(print(printer, label(n)), PrinterStatus::Ok) << printer.failureReport();
    EXPECT_EQ(printer.lastFormNotice(), said[n - 1]);
    ASSERT_TRUE(scheduler_.waitForJobs()) << scheduler_.log();
    EXPECT_EQ(completedJobs(), jobs[n - 1]);
  }
  // Labels 1 and 2 (the last names FILE06 and FILE07), and not yet label 3.
  const std::string full = textOfOutput();
  EXPECT_NE(full.find("FILE07.TXT"), std::string::npos) << full;
  EXPECT_EQ(full.find("FILE08.TXT"), std::string::npos) << full;
  printer.close();
  EXPECT_EQ(printer.failureReport(), "");
  ASSERT_TRUE(scheduler_.waitForJobs()) << scheduler_.log();
  EXPECT_EQ(completedJobs(), 2u);
  const std::string last = textOfOutput();
  EXPECT_NE(last.find("FILE08.TXT"), std::string::npos) << last;
  EXPECT_EQ(outputPageSize(), (std::pair<double, double>{612, 792}));
}

TEST_F(QueuePrinterTest, ARollLabelIsAJobAtTheRollsSize) {
  QueuePrinter printer("labels", SheetChoice{render::brotherDk1201(), 1});
  ASSERT_EQ(print(printer, label(1)), PrinterStatus::Ok) << printer.failureReport();
  EXPECT_EQ(printer.lastFormNotice(), "Label sent to labels (job 1)");
  ASSERT_TRUE(scheduler_.waitForJobs()) << scheduler_.log();
  EXPECT_EQ(completedJobs(), 1u);
  // 29 by 90 mm: the scheduler keeps custom sizes in hundredths of a millimetre, and
  // Ghostscript writes the page in whole points.
  const auto [width, height] = outputPageSize();
  EXPECT_NEAR(width, 82, 1);
  EXPECT_NEAR(height, 255, 1);
  printer.close();
  EXPECT_EQ(completedJobs(), 1u);  // nothing left over for the end
}

TEST_F(QueuePrinterTest, AQueueNotThereOrNotTakingJobsIsNotReadyUntilItIs) {
  struct Case {
    const char* what;
    std::vector<std::string> stop;   // an administration command and its arguments
    std::vector<std::string> start;  // the one that undoes it
  };
  const Case cases[] = {
      {"stopped", {"/usr/sbin/cupsdisable", "labels"}, {"/usr/sbin/cupsenable", "labels"}},
      {"rejecting", {"/usr/sbin/cupsreject", "labels"}, {"/usr/sbin/cupsaccept", "labels"}},
  };
  size_t printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(scheduler_.administer(c.stop[0], {c.stop[1]}).status, 0);
    QueuePrinter printer("labels");
    const Bytes bytes = label(1);
    EXPECT_EQ(print(printer, bytes), PrinterStatus::NotReady);
    // Return: the same byte again, still not ready.
    EXPECT_EQ(printer.write(bytes.back()), PrinterStatus::NotReady);
    ASSERT_EQ(scheduler_.administer(c.start[0], {c.start[1]}).status, 0);
    EXPECT_EQ(printer.write(bytes.back()), PrinterStatus::Ok);
    EXPECT_EQ(printer.lastFormNotice(),
              "Label sent to labels (job " + std::to_string(++printed) + ")");
    printer.close();
    EXPECT_EQ(printer.failureReport(), "");
    ASSERT_TRUE(scheduler_.waitForJobs()) << scheduler_.log();
    EXPECT_EQ(completedJobs(), printed);  // once, whatever the retries
  }

  // An unknown queue, and a scheduler that is not there; the label is given up at the end.
  QueuePrinter unknown("nosuch");
  EXPECT_EQ(print(unknown, label(1)), PrinterStatus::NotReady);
  unknown.close();
  EXPECT_NE(unknown.failureReport().find("cannot print to nosuch: "), std::string::npos)
      << unknown.failureReport();
  ASSERT_EQ(::setenv("CUPS_SERVER", (scratch_ / "nothing.sock").c_str(), 1), 0);
  QueuePrinter absent("labels");
  EXPECT_EQ(print(absent, label(1)), PrinterStatus::NotReady);
  EXPECT_EQ(absent.lastFormNotice(), "");
  absent.close();
  EXPECT_EQ(absent.failureReport(), "cannot print to labels: no print scheduler answers at " +
                                        scratch_ / "nothing.sock" +
                                        "; start one with: systemctl start cups\n");
}

TEST_F(QueuePrinterTest, AJobTheSchedulerRefusesIsAWriteFault) {
  const std::string user = ::getpwuid(::getuid())->pw_name;
  ASSERT_EQ(
      scheduler_.administer("/usr/sbin/lpadmin", {"-p", "labels", "-u", "deny:" + user}).status, 0);
  QueuePrinter printer("labels");
  const Bytes bytes = label(1);
  EXPECT_EQ(print(printer, bytes), PrinterStatus::WriteFault);
  ASSERT_EQ(scheduler_.administer("/usr/sbin/lpadmin", {"-p", "labels", "-u", "allow:all"}).status,
            0);
  // Answered by another byte: the label is given up, and said so at the end.
  EXPECT_EQ(printer.write('\r'), PrinterStatus::Ok);
  printer.close();
  EXPECT_TRUE(printer.failureReport().starts_with("cannot print to labels: "))
      << printer.failureReport();
  ASSERT_TRUE(scheduler_.waitForJobs());
  EXPECT_EQ(completedJobs(), 0u);
}

}  // namespace
}  // namespace tarvin
