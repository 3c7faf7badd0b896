// The printer that draws labels into PDF and PNG files, on real files: the
// file complete after every label, no file from a run without one, and the
// faults that a file which cannot be written becomes.
#include "rendering_printer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "label_stocks.h"
#include "label_streams.h"
#include "pdf_tools.h"
#include "printed_pages.h"
#include "program_state.h"
#include "render_file.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using render::Bytes;

// Sends the byte streams of whole labels to a RenderingPrinter and examines the PDF and PNG files
// it leaves. A label ends in a form feed, and that byte is where the file is written and a fault
// is returned, so tests stop before it or offer it again. Labels are told apart by their last file
// name, which lastNamesOnPages reads back from the PDF. Closing the printer ends the run, after
// which failureReport names the file that a given-up label could not be written to.
constexpr uint8_t kFormFeed = 0x0C;

// Label `n` of a run: names with extensions of 5 + n files, the last of
// them FILE(5 + n).TXT, so that each label can be told from the others.
Bytes label(int n) {
  return render::printedLabel(FormatNameExt, 0, 5 + n);
}

// Two digits keep the names in numeric order as strings, which the std::max in lastNamesOnPages
// relies on: n = 1 gives FILE06.TXT, n = 5 gives FILE10.TXT.
std::string lastNameOf(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "FILE%02d.TXT", 5 + n);
  return name;
}

// Must match the wording of lastForm for a PDF exactly, since tests compare the two as strings.
std::string pageOf(const std::string& pdf, int page) {
  return pdf + " (page " + std::to_string(page) + ")";
}

// Hands `bytes` over one by one; the first status that is not Ok.
PrinterStatus print(Printer& printer, const Bytes& bytes) {
  // In the fault tests the refused byte is the label's final form feed, so a test can retry with
  // kFormFeed alone.
  for (uint8_t byte : bytes) {
    const PrinterStatus status = printer.write(byte);
    if (status != PrinterStatus::Ok) return status;
  }
  return PrinterStatus::Ok;
}

// The last file name on each page of `pdf`, in page order.
std::vector<std::string> lastNamesOnPages(const std::string& pdf) {
  std::vector<std::string> names;
  for (const render::PdfWord& word : render::pdfWords(pdf)) {
    if (!word.text.starts_with("FILE")) continue;
    // Pages count from 1. A page without such a name stays an empty string if a later page has
    // one, but a blank last page leaves no trace here; the page count from pdfInfo shows that.
    if (names.size() < static_cast<size_t>(word.page)) names.resize(word.page);
    names[word.page - 1] = std::max(names[word.page - 1], word.text);
  }
  return names;
}

class RenderingPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Missing tools fail the test instead of skipping it.
    ASSERT_EQ(render::missingPdfTools(), "");
    ASSERT_FALSE(scratch.path().empty());
  }

  // The names in the scratch folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    // Takes every entry, temporary files included, so that a comparison with the expected names
    // shows leftovers. Iteration order is unspecified, hence the sort.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  dostest::ScratchDirectory scratch{"tarvin-rendering"};
  const fs::path directory{scratch.path()};
};

TEST_F(RenderingPrinterTest, PdfGetsAPageAtTheFormFeedOfEveryLabel) {
  const std::string pdf = directory / "labels.pdf";
  RenderingPrinter printer(pdf);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("label " + std::to_string(n));
    const Bytes bytes = label(n);
    // The next line cuts off the last byte, which has to be the form feed for the checks before it
    // to mean anything.
    ASSERT_EQ(bytes.back(), kFormFeed);
    ASSERT_EQ(print(printer, Bytes(bytes.begin(), bytes.end() - 1)), PrinterStatus::Ok);
    // Until its form feed the label is not in the file.
    if (n == 1) {
      EXPECT_FALSE(fs::exists(pdf));
      EXPECT_EQ(printer.lastForm(), "");
    } else {
      // While a later label is still coming in, the file keeps the pages already completed.
      EXPECT_EQ(render::pdfInfo(pdf).pages, n - 1);
      EXPECT_EQ(printer.lastForm(), pageOf(pdf, n - 1));
    }
    ASSERT_EQ(printer.write(kFormFeed), PrinterStatus::Ok);
    const render::PdfInfo info = render::pdfInfo(pdf);
    EXPECT_EQ(info.pages, n) << info.output;
    // In points, 72 to the inch: 3.5 * 72 = 252 and 1 * 72 = 72.
    EXPECT_EQ(info.width, 252);  // 3.5 by 1 inch
    EXPECT_EQ(info.height, 72);
    EXPECT_EQ(printer.lastForm(), pageOf(pdf, n));
  }
  // The reset at the end of the run prints nothing.
  EXPECT_EQ(print(printer, render::printedReset()), PrinterStatus::Ok);
  printer.close();
  EXPECT_EQ(lastNamesOnPages(pdf),
            (std::vector<std::string>{lastNameOf(1), lastNameOf(2), lastNameOf(3)}));
  EXPECT_EQ(files(), std::vector<std::string>{"labels.pdf"}) << "a temporary file was left";
  EXPECT_EQ(printer.failureReport(), "");
}

TEST_F(RenderingPrinterTest, PngGetsAnImageOfTheLabelStockForEveryLabel) {
  const std::string png = directory / "labels.png";
  RenderingPrinter printer(png);
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(print(printer, label(n)), PrinterStatus::Ok);
    EXPECT_EQ(printer.lastForm(), directory / ("labels-" + std::to_string(n) + ".png"));
  }
  printer.close();
  ASSERT_EQ(files(), (std::vector<std::string>{"labels-1.png", "labels-2.png"}));
  for (const char* name : {"labels-1.png", "labels-2.png"}) {
    SCOPED_TRACE(name);
    const std::string image = dostest::readFile(directory / name);
    // The signature, the first chunk's length and type, and the width and height take 8 + 4 + 4 +
    // 4 + 4 = 24 bytes.
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The header's width and height: 3.5 by 1 inch at 300 dots per inch.
    EXPECT_EQ(image.substr(16, 8), std::string("\0\0\x04\x1a\0\0\x01\x2c", 8));
  }
}

TEST_F(RenderingPrinterTest, OnASheetEachLabelTakesTheNextCellAndTheFileIsCompleteEachTime) {
  const std::string pdf = directory / "sheets.pdf";
  // Starting at cell 19 of 20 lets three labels cross the sheet's end: cells 19 and 20 on the
  // first page, cell 1 on the second.
  RenderingPrinter printer(pdf, {}, SheetChoice{render::avery5161(), 19});
  const char* said[] = {" (sheet 1, cell 19)", " (sheet 1, cell 20)", " (sheet 2, cell 1)"};
  const int pages[] = {1, 1, 2};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(print(printer, label(n)), PrinterStatus::Ok);
    EXPECT_EQ(printer.lastForm(), pdf + said[n - 1]);
    const render::PdfInfo info = render::pdfInfo(pdf);
    EXPECT_EQ(info.pages, pages[n - 1]) << info.output;
    // Letter size in points: 8.5 * 72 = 612 and 11 * 72 = 792.
    EXPECT_EQ(info.width, 612);
    EXPECT_EQ(info.height, 792);
  }
  printer.close();
  EXPECT_EQ(printer.failureReport(), "");

  RenderingPrinter images(directory / "sheets.png", {}, SheetChoice{render::avery5161(), 20});
  ASSERT_EQ(print(images, label(1)), PrinterStatus::Ok);
  ASSERT_EQ(print(images, label(2)), PrinterStatus::Ok);
  EXPECT_EQ(images.lastForm(), directory / "sheets-2.png (cell 1)");
  // Both images are there without a close, and the hyphen sorts before the dot.
  EXPECT_EQ(files(), (std::vector<std::string>{"sheets-1.png", "sheets-2.png", "sheets.pdf"}));
}

TEST_F(RenderingPrinterTest, RunWithoutALabelMakesNoFile) {
  for (const char* name : {"labels.pdf", "labels.png"}) {
    SCOPED_TRACE(name);
    // An empty run and a bare reset both go through, for either file type; the folder has to stay
    // empty each time.
    for (const Bytes& run : {Bytes{}, render::printedReset()}) {
      RenderingPrinter printer(directory / name);
      EXPECT_EQ(print(printer, run), PrinterStatus::Ok);
      printer.close();
      EXPECT_EQ(printer.lastForm(), "");
      EXPECT_EQ(printer.failureReport(), "");
      EXPECT_EQ(files(), std::vector<std::string>{});
    }
  }
}

TEST_F(RenderingPrinterTest, FolderThatCannotTakeTheFileIsNotReadyUntilItCan) {
  struct Case {
    const char* name;
    bool fileInTheWay;  // a file where the folder should be
  };
  for (const Case& c : {Case{"missing folder", false}, Case{"file in the way", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = directory / "later";
    if (c.fileInTheWay) {
      ASSERT_TRUE(dostest::writeFile(folder, "x"));
    }
    const std::string pdf = folder / "labels.pdf";
    RenderingPrinter printer(pdf);
    const Bytes first = label(1);
    // Accepted although the folder cannot take a file: nothing is written before the form feed.
    ASSERT_EQ(print(printer, Bytes(first.begin(), first.end() - 1)), PrinterStatus::Ok);
    EXPECT_EQ(printer.write(kFormFeed), PrinterStatus::NotReady);
    EXPECT_EQ(printer.write(kFormFeed), PrinterStatus::NotReady);  // retried: still
    EXPECT_EQ(printer.lastForm(), "");

    // Removes the file in the way; where nothing exists it returns false without throwing, so both
    // cases share the line.
    fs::remove(folder);
    ASSERT_TRUE(fs::create_directory(folder));
    EXPECT_EQ(printer.write(kFormFeed), PrinterStatus::Ok);  // retried: now it goes
    EXPECT_EQ(printer.lastForm(), pageOf(pdf, 1));
    EXPECT_EQ(print(printer, label(2)), PrinterStatus::Ok);
    printer.close();
    // The retried form feed fed no second form: no blank page.
    EXPECT_EQ(lastNamesOnPages(pdf), (std::vector<std::string>{lastNameOf(1), lastNameOf(2)}));
    EXPECT_EQ(render::pdfInfo(pdf).pages, 2);
    EXPECT_EQ(printer.failureReport(), "") << "nothing was lost";
    // The next case needs the name free for its own file.
    fs::remove_all(folder);
  }
}

TEST_F(RenderingPrinterTest, LabelGivenUpIsLeftOutAndReportedAtTheEnd) {
  const fs::path folder = directory / "later";
  const std::string pdf = folder / "labels.pdf";
  const std::string report = "cannot write " + pdf + ": No such file or directory\n";
  {
    // Answered by starting over: the next label comes instead.
    RenderingPrinter printer(pdf);
    EXPECT_EQ(print(printer, label(1)), PrinterStatus::NotReady);
    ASSERT_TRUE(fs::create_directory(folder));
    EXPECT_EQ(print(printer, label(2)), PrinterStatus::Ok);
    // The abandoned label takes no page number: label 2 is page 1.
    EXPECT_EQ(printer.lastForm(), pageOf(pdf, 1));
    printer.close();
    EXPECT_EQ(lastNamesOnPages(pdf), std::vector<std::string>{lastNameOf(2)});
    EXPECT_EQ(printer.failureReport(), report);
    // The second block needs the folder missing again.
    fs::remove_all(folder);
  }
  {
    // Answered by quitting: the run ends.
    RenderingPrinter printer(pdf);
    EXPECT_EQ(print(printer, label(1)), PrinterStatus::NotReady);
    EXPECT_EQ(printer.failureReport(), "") << "not lost while it may be retried";
    printer.close();
    EXPECT_EQ(printer.failureReport(), report);
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(RenderingPrinterTest, FileSizeLimitIsOutOfPaperAndTheFileStaysAsItWas) {
  // In a child of its own: the limit and the signal it raises stay there.
  const std::string pdf = directory / "labels.pdf";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RenderingPrinter printer(pdf);
    // The first label is written before the limit applies; its file size then becomes the limit.
    // Exit codes 2 to 4 tell the parent which step went wrong.
    if (print(printer, label(1)) != PrinterStatus::Ok) ::_exit(2);
    // A second page does not fit under a limit of the file's size.
    const auto size = static_cast<rlim_t>(fs::file_size(pdf));
    const rlimit limit{size, size};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    if (print(printer, label(2)) != PrinterStatus::OutOfPaper) ::_exit(3);
    printer.close();
    ::_exit(printer.failureReport() == "cannot write " + pdf + ": File too large\n" ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the first label failed, 3: not out of paper, "
                                       "4: not reported";
  // The failed write left the earlier file whole, with label 1 still readable.
  EXPECT_EQ(lastNamesOnPages(pdf), std::vector<std::string>{lastNameOf(1)});
  EXPECT_EQ(files(), std::vector<std::string>{"labels.pdf"}) << "a temporary file was left";
}

TEST_F(RenderingPrinterTest, RunBeyondWhatCanBeRenderedIsOutOfPaper) {
  const std::string pdf = directory / "labels.pdf";
  RenderingPrinter printer(pdf, render::RenderLimits{.maxPages = 2});
  EXPECT_EQ(print(printer, label(1)), PrinterStatus::Ok);
  EXPECT_EQ(print(printer, label(2)), PrinterStatus::Ok);
  EXPECT_EQ(print(printer, label(3)), PrinterStatus::OutOfPaper);
  // A retry changes nothing here, because the page limit stays reached.
  EXPECT_EQ(printer.write(kFormFeed), PrinterStatus::OutOfPaper);
  // Reported before any close, unlike the missing folder, which may still be put right.
  EXPECT_EQ(printer.failureReport(),
            "cannot write " + pdf + ": too much to render: more than 2 pages\n");
  EXPECT_EQ(printer.lastForm(), pageOf(pdf, 2));
  EXPECT_EQ(render::pdfInfo(pdf).pages, 2);
}

}  // namespace
}  // namespace tarvin

namespace tarvin {
namespace {

TEST(RenderingPrinterLook, DotsDrawTheLabelAsTarvinRenderDoesWithLookDots) {
  dostest::ScratchDirectory scratch{"tarvin-look"};
  ASSERT_FALSE(scratch.path().empty());
  const Bytes bytes = label(1);
  std::vector<std::string> images;
  for (render::Look look : {render::Look::Smooth, render::Look::Dots}) {
    const std::string name = look == render::Look::Dots ? "dots" : "smooth";
    RenderingPrinter printer(scratch / (name + ".png"));
    printer.setLook(look);
    ASSERT_EQ(print(printer, bytes), PrinterStatus::Ok);
    printer.close();
    std::string error;
    // The reference: the same bytes rendered directly with the same look. Both writers add -1 to
    // the name, giving dots-1.png and dots-alone-1.png.
    ASSERT_TRUE(render::writePages(render::pagesOf(bytes), scratch / (name + "-alone.png"),
                                   {.look = look}, error))
        << error;
    images.push_back(dostest::readFile(scratch / (name + "-1.png")));
    EXPECT_EQ(images.back(), dostest::readFile(scratch / (name + "-alone-1.png")));
  }
  // Shows that the look has an effect; the comparisons above would also hold if it were ignored on
  // both sides.
  EXPECT_NE(images[0], images[1]);
}

}  // namespace
}  // namespace tarvin
