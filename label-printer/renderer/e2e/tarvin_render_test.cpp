// The built tarvin-render per case: exact output, messages and status, and the files it
// leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "label_streams.h"
#include "pdf_tools.h"
#include "png_image.h"
#include "program_run.h"
#include "render_command.h"
#include "scratch_directory.h"

namespace tarvin::render {
namespace {

using dostest::ProgramRun;
using Words = std::vector<std::string>;

// The second line of a usage error. Failures in reading, rendering or writing, which exit with 1,
// are expected without it.
const std::string kTryHelp = "Try 'tarvin-render --help' for more information.\n";

// Copies by range, so NUL bytes in a printer stream are kept, where a conversion from a C string
// would stop at the first.
std::string text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// GoogleTest makes a new fixture object for each test, so the tests have a scratch directory of
// their own and can check its whole contents.
class TarvinRender : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works without its directory
  // or the PDF tools.
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    // Comparing the text with "" instead of testing a flag puts what is missing into the failure
    // message.
    ASSERT_EQ(missingPdfTools(), "");
  }

  // The program runs inside the scratch directory, so relative names work and its messages repeat
  // them just as the test typed them. Without an input argument, standard input is empty.
  ProgramRun run(const Words& arguments, const std::string& input = "") {
    return dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                                .arguments = arguments,
                                .directory = scratch_.path(),
                                .input = input});
  }

  // Lists the top level only, with directories among the names: "folder" shows up, but not what
  // lies in it.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
      names.push_back(entry.path().filename());
    // A directory iterator gives no particular order, so the names are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  dostest::ScratchDirectory scratch_{"tarvin-render"};
};

TEST_F(TarvinRender, HelpGoesToStandardOutput) {
  const ProgramRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // The expected text comes from the function that builds it, so a change of the help needs no
  // change here.
  EXPECT_EQ(help.output, renderUsage());
  EXPECT_EQ(help.errors, "");
}

TEST_F(TarvinRender, AWrongCommandLineIsAUsageError) {
  struct Case {
    Words arguments;
    std::string message;
  };
  // No in.prn exists in these runs, yet the messages are about the arguments: the command line
  // must be judged before the input is opened.
  const Case cases[] = {
      {{}, "INPUT and OUTPUT are missing"},
      {{"in.prn"}, "OUTPUT is missing"},
      {{"in.prn", "out.txt"}, "OUTPUT must end in .pdf or .png, not 'out.txt'"},
      {{"in.prn", "a.pdf", "b.pdf"}, "one INPUT and one OUTPUT only; 'b.pdf' is one too many"},
      {{"--dpi=0", "in.prn", "out.png"}, "--dpi takes a whole number from 30 to 1200, not '0'"},
      {{"--page-width", "wide", "in.prn", "out.pdf"},
       "--page-width takes a number of inches from 0.5 to 14, not 'wide'"},
      {{"--colour", "in.prn", "out.pdf"}, "unknown option '--colour'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun wrong = run(c.arguments);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output, "");
    // The exact comparison also shows that one problem is told at a time. With no arguments at
    // all, both missing names share a single message.
    EXPECT_EQ(wrong.errors, "tarvin-render: " + c.message + "\n" + kTryHelp);
  }
  EXPECT_EQ(files(), Words{});
}

TEST_F(TarvinRender, BadInputOrOutputFailsWithTheReason) {
  ASSERT_TRUE(dostest::writeFile(scratch_ / "label.prn", text(printedSampleLabel())));
  ASSERT_TRUE(dostest::writeFile(scratch_ / "reset.prn", text(printedReset())));
  // The X at the end matters. Blank forms become pages only once something prints after them, so
  // the feeds alone would count as nothing printed, while with the X they exceed the 10000 pages
  // allowed.
  ASSERT_TRUE(dostest::writeFile(scratch_ / "feeds.prn", std::string(1000000, '\f') + "X"));
  ASSERT_TRUE(std::filesystem::create_directory(scratch_ / "folder"));
  struct Case {
    Words arguments;
    std::string input;
    std::string message;
  };
  // Both ends of a run are covered: input that cannot be read or prints nothing, and output that
  // cannot be written. An input of "-" is called "standard input" in the message, not by its dash.
  const Case cases[] = {
      {{"missing.prn", "out.pdf"}, "", "cannot read missing.prn: No such file or directory"},
      {{"folder", "out.pdf"}, "", "cannot read folder: Is a directory"},
      {{"reset.prn", "out.pdf"},
       "",
       "reset.prn: nothing is printed, so there is no page to render"},
      {{"-", "out.pdf"}, "", "standard input: nothing is printed, so there is no page to render"},
      {{"feeds.prn", "out.pdf"}, "", "feeds.prn: too much to render: more than 10000 pages"},
      {{"label.prn", "nowhere/out.pdf"},
       "",
       "cannot write nowhere/out.pdf: No such file or directory"},
      {{"label.prn", "folder/x.png"}, "", "cannot write folder/x-1.png: Is a directory"},
  };
  // PNG pages get a number before the ending, so x.png is written as x-1.png. A directory of that
  // name makes the write fail even for root, whom file permissions would not stop.
  ASSERT_TRUE(std::filesystem::create_directory(scratch_ / "folder/x-1.png"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun failed = run(c.arguments, c.input);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.output, "");
    EXPECT_EQ(failed.errors, "tarvin-render: " + c.message + "\n");
  }
  // No out.pdf may remain from a failed run. The blocking x-1.png is not listed, since it lies
  // inside folder.
  EXPECT_EQ(files(), (Words{"feeds.prn", "folder", "label.prn", "reset.prn"}));
}

TEST_F(TarvinRender, RendersAFileOrStandardInputSilently) {
  const std::string labels = text(printedRun(2));
  ASSERT_TRUE(dostest::writeFile(scratch_ / "labels.prn", labels));

  const ProgramRun pdf = run({"labels.prn", "labels.pdf"});
  EXPECT_EQ(pdf.status, 0);
  // Joining both streams checks in one comparison that the run printed nothing at all.
  EXPECT_EQ(pdf.output + pdf.errors, "");
  EXPECT_EQ(pdfInfo(scratch_ / "labels.pdf").pages, 2);

  // The same stream through standard input must give the same two pages. The width of 4 inches
  // comes out as 4 * 72 = 288 points.
  const ProgramRun piped = run({"--page-width=4", "-", "piped.pdf"}, labels);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output + piped.errors, "");
  const PdfInfo info = pdfInfo(scratch_ / "piped.pdf");
  EXPECT_EQ(info.pages, 2);
  EXPECT_EQ(info.width, 288);

  const ProgramRun png = run({"--dpi", "100", "labels.prn", "labels.png"});
  EXPECT_EQ(png.status, 0);
  EXPECT_EQ(png.output + png.errors, "");
  // A PDF holds both pages in one file, while PNG output makes a numbered file per page, counted
  // from 1.
  EXPECT_EQ(files(),
            (Words{"labels-1.png", "labels-2.png", "labels.pdf", "labels.prn", "piped.pdf"}));
  // A PNG file starts with the byte 0x89 and the letters PNG. The hex escape ends at the P, which
  // is no hex digit.
  EXPECT_TRUE(dostest::readFile(scratch_ / "labels-2.png").starts_with("\x89PNG"));
}

TEST_F(TarvinRender, PlacesLabelsOnTheSheetOrRollNamed) {
  ASSERT_TRUE(dostest::writeFile(scratch_ / "labels.prn", text(printedRun(20))));
  // Unlike the entry in the test of a damaged database, this one has no '=' and no folder, so
  // these runs name no template folder of their own.
  const Words system = {"TARVIN_TEMPLATES"};
  const auto sheetRun = [&](const Words& arguments) {
    return dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                                .arguments = arguments,
                                .directory = scratch_.path(),
                                .environment = system});
  };

  // The name is typed in lower case with a hyphen for the space, the --sheet=Avery 5161 run below
  // uses the stock's own spelling, and the roll is named in capitals.
  const ProgramRun sheet = sheetRun({"--sheet", "avery-5161", "labels.prn", "sheet.pdf"});
  EXPECT_EQ(sheet.status, 0);
  EXPECT_EQ(sheet.output + sheet.errors, "");
  PdfInfo info = pdfInfo(scratch_ / "sheet.pdf");
  EXPECT_EQ(info.pages, 1) << info.output;  // 20 labels, 20 cells
  // US Letter in points: 8.5 * 72 = 612 by 11 * 72 = 792.
  EXPECT_EQ(info.width, 612);
  EXPECT_EQ(info.height, 792);

  // Starting at cell 20, the last one, leaves room for one label on the first sheet. The other 19
  // go on a second, hence later-1.png and later-2.png in the list of files.
  const ProgramRun later =
      sheetRun({"--sheet=Avery 5161", "--start", "20", "--dpi=50", "labels.prn", "later.png"});
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.output + later.errors, "");

  // A part number alone names the one stock that has it.
  const ProgramRun part = sheetRun({"--sheet", "5161", "labels.prn", "part.pdf"});
  EXPECT_EQ(part.status, 0);
  EXPECT_EQ(part.output + part.errors, "");
  EXPECT_EQ(pdfInfo(scratch_ / "part.pdf").width, 612);

  const ProgramRun roll = sheetRun({"--sheet", "BROTHER DK-1201", "labels.prn", "roll.pdf"});
  EXPECT_EQ(roll.status, 0);
  info = pdfInfo(scratch_ / "roll.pdf");
  // On a roll every label is a page of its own, so the 20 labels that filled one sheet make 20
  // pages here.
  EXPECT_EQ(info.pages, 20) << info.output;
  // The page is as wide as the roll and as long as one label of it, so the 252 point label must
  // lie turned to fit the 255 points of length.
  EXPECT_EQ(info.width, 82);
  EXPECT_EQ(info.height, 255);

  EXPECT_EQ(files(), (Words{"labels.prn", "later-1.png", "later-2.png", "part.pdf", "roll.pdf",
                            "sheet.pdf"}));
}

TEST_F(TarvinRender, StockThatDoesNotTakeTheLabelsIsRefusedWithNoFile) {
  ASSERT_TRUE(dostest::writeFile(scratch_ / "labels.prn", text(printedRun(2))));
  struct Case {
    Words arguments;
    std::string message;
  };
  // The messages are compared by their beginning. The first stops before the names, which are
  // checked after the loop, while the one for 5095 ends in a newline and so fixes the whole list
  // of names.
  const Case cases[] = {
      {{"--sheet", "Avery 5116", "labels.prn", "out.pdf"},
       "unknown label stock 'Avery 5116'; close names: "},
      // Herma's and Avery's: several makers have the part.
      {{"--sheet", "5095", "labels.prn", "out.pdf"},
       "'5095' is the part number of several makers; close names: Avery 5095, Herma 5095\n"},
      {{"--sheet", "Avery 5161", "--start=21", "labels.prn", "out.pdf"},
       "--start 21 is not a cell of Avery 5161, which has 20 cells"},
      {{"--sheet", "Avery 5160", "labels.prn", "out.pdf"},
       "a label of 3.5 x 1 in is larger than the 2.625 x 1 in cells of Avery 5160; --fit scales "
       "it down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun refused = dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                                                    .arguments = c.arguments,
                                                    .directory = scratch_.path(),
                                                    .environment = {"TARVIN_TEMPLATES"}});
    // Stock that is unknown or does not fit the labels counts as a wrong command line, so the
    // status is 2, not the 1 of a file that cannot be read.
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.output, "");
    EXPECT_TRUE(refused.errors.starts_with("tarvin-render: " + c.message)) << refused.errors;
  }
  // Up to five names within a few edits, the swapped figures among them.
  const ProgramRun unknown =
      dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                           .arguments = {"--sheet", "Avery 5116", "labels.prn", "out.pdf"},
                           .directory = scratch_.path(),
                           .environment = {"TARVIN_TEMPLATES"}});
  EXPECT_NE(unknown.errors.find(" Avery 5161"), std::string::npos) << unknown.errors;
  // Four commas separate five names, the most that are offered. Nothing else in the message may
  // contain a comma for this count to hold.
  EXPECT_EQ(std::count(unknown.errors.begin(), unknown.errors.end(), ','), 4) << unknown.errors;
  // This has to come before the --fit run below, which does write out.pdf.
  EXPECT_EQ(files(), Words{"labels.prn"});

  // The labels refused above are accepted once they may be scaled down. Two labels fit easily on
  // one sheet of 5160, so a single page is expected.
  const ProgramRun fitted =
      dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                           .arguments = {"--sheet", "Avery 5160", "--fit", "labels.prn", "out.pdf"},
                           .directory = scratch_.path(),
                           .environment = {"TARVIN_TEMPLATES"}});
  EXPECT_EQ(fitted.status, 0);
  EXPECT_EQ(fitted.errors, "");
  EXPECT_EQ(pdfInfo(scratch_ / "out.pdf").pages, 1);
}

TEST_F(TarvinRender, ListsTheStockThatHoldsTheLabel) {
  const auto list = [&](const Words& arguments) {
    return dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                                .arguments = arguments,
                                .directory = scratch_.path(),
                                .environment = {"TARVIN_TEMPLATES"}});
  };
  const ProgramRun avery = list({"--list-sheets", "5161"});
  EXPECT_EQ(avery.status, 0);
  EXPECT_EQ(avery.errors, "");
  // The space after the number keeps a longer part number that begins with 5161 from passing for
  // it.
  EXPECT_NE(avery.output.find("Avery 5161 "), std::string::npos) << avery.output;
  EXPECT_NE(avery.output.find("US-Letter"), std::string::npos);
  // Cells across by cells down, which makes the 20 cells that --start is checked against.
  EXPECT_NE(avery.output.find("2 x 10"), std::string::npos);

  // A stock whose cells are somewhat too small is still listed, with a mark that it needs --fit: a
  // 3.5 inch label in a 2.625 inch cell has to shrink to 0.75 or less.
  const ProgramRun small = list({"--list-sheets", "Avery 5160"});
  EXPECT_NE(small.output.find("(needs --fit)"), std::string::npos) << small.output;
  const ProgramRun roll = list({"--list-sheets", "dk-1201"});
  EXPECT_NE(roll.output.find("roll"), std::string::npos) << roll.output;

  const ProgramRun none = list({"--list-sheets", "nosuchword"});
  // A search that finds nothing is a failure with status 1 and an empty output, so a script can
  // tell it from a list.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.errors,
            "tarvin-render: no label stock that holds the label matches 'nosuchword'\n");

  const ProgramRun all = list({"--list-sheets"});
  EXPECT_EQ(all.status, 0);
  // Avery 5161's 4 x 1 in cells on Letter among them, and no stock whose cells are far too
  // small (Avery 89101's 0.5 x 11 in strips).
  EXPECT_NE(all.output.find("Avery 5161 "), std::string::npos);
  EXPECT_EQ(all.output.find("Avery 89101 "), std::string::npos);
}

TEST_F(TarvinRender, AMissingOrDamagedTemplateDatabaseIsToldWithNoFile) {
  ASSERT_TRUE(dostest::writeFile(scratch_ / "labels.prn", text(printedRun(1))));
  ASSERT_TRUE(std::filesystem::create_directory(scratch_ / "db"));
  // The root element is never closed, so this is not well-formed XML. The first run below does not
  // look here, as it is given a folder that does not exist.
  ASSERT_TRUE(dostest::writeFile(scratch_ / "db/paper-sizes.xml", "<Glabels-paper-sizes>\n"));
  // Puts the folder into the environment variable, so the program reads its templates from there
  // and the result does not depend on any installed database.
  const auto runWith = [&](const std::string& folder) {
    return dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                                .arguments = {"--sheet", "Avery 5161", "labels.prn", "out.pdf"},
                                .directory = scratch_.path(),
                                .environment = {"TARVIN_TEMPLATES=" + folder}});
  };
  const ProgramRun missing = runWith(scratch_ / "nowhere");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "tarvin-render: cannot read label templates in " +
                                (scratch_ / "nowhere") + ": No such file or directory\n");

  // This file breaks off in the middle of a tag. The message expected below still names
  // paper-sizes.xml, so the damage to the paper sizes must be the one reported.
  ASSERT_TRUE(dostest::writeFile(scratch_ / "db/avery-templates.xml",
                                 "<Glabels-templates><Template brand=\"Avery\""));
  const ProgramRun damaged = runWith(scratch_ / "db");
  EXPECT_EQ(damaged.status, 1);
  // The comparison ends at the colon after the path, because what follows describes the damage and
  // is not fixed here.
  EXPECT_TRUE(damaged.errors.starts_with(
      "tarvin-render: cannot read label templates: " + (scratch_ / "db/paper-sizes.xml") + ":"))
      << damaged.errors;
  EXPECT_EQ(files(), (Words{"db", "labels.prn"}));
}

}  // namespace
}  // namespace tarvin::render

namespace tarvin::render {
namespace {

// A stream of bit images only, as Ghostscript's 9-pin driver writes a picture, is a page in
// either look: a PDF page and an image with the picture's ink.
TEST(TarvinRenderGraphics, AGhostscriptStreamIsAPage) {
  // The test is skipped, not failed, on a machine without Ghostscript. The check looks for a file,
  // so GHOSTSCRIPT_TOOL has to be a path and not a bare command name.
  if (!std::filesystem::exists(GHOSTSCRIPT_TOOL)) GTEST_SKIP() << "Ghostscript (gs) is missing";
  // This test does not use the fixture, so it repeats the fixture's checks of the PDF tools and
  // the scratch directory.
  ASSERT_EQ(missingPdfTools(), "");
  dostest::ScratchDirectory scratch{"tarvin-render-gs"};
  ASSERT_FALSE(scratch.path().empty());
  // A black square, an inch each way, an inch from the top left of a 3 by 3 inch page.
  ASSERT_TRUE(dostest::writeFile(scratch / "square.ps", "%!PS\n72 72 72 72 rectfill showpage\n"));
  // The resolution is 60 dots an inch across and 72 down, and 216 points make the 3 inch page. No
  // working directory is given, so the file names are full paths. -dNOPAUSE and -dBATCH keep gs
  // from waiting for a key or staying at its prompt.
  const ProgramRun gs = dostest::runProgram(
      {.program = GHOSTSCRIPT_TOOL,
       .arguments = {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=epson", "-r60x72",
                     "-dDEVICEWIDTHPOINTS=216", "-dDEVICEHEIGHTPOINTS=216", "-dFIXEDMEDIA",
                     "-sOutputFile=" + (scratch / "square.prn"), scratch / "square.ps"}});
  ASSERT_EQ(gs.status, 0) << gs.errors;
  // Both looks write the same two file names, so the files are checked inside this loop, before
  // the next look writes over them.
  for (const char* look : {"--look=smooth", "--look=dots"}) {
    SCOPED_TRACE(look);
    for (const char* output : {"square.pdf", "square.png"}) {
      const ProgramRun render =
          dostest::runProgram({.program = TARVIN_RENDER_PROGRAM,
                               .arguments = {look, "--dpi=72", "square.prn", output},
                               .directory = scratch.path()});
      EXPECT_EQ(render.status, 0);
      EXPECT_EQ(render.errors, "");
    }
    EXPECT_EQ(pdfInfo(scratch / "square.pdf").pages, 1);
    // At 72 pixels an inch the square's ink is 72 pixels each way (where the driver puts it
    // on the page is its own matter), dark inside: round dots 1/72 inch across, 1/60 inch
    // apart, leave some paper between them.
    const Image image = readPng(scratch / "square-1.png");
    // The search covers the whole image, so the test does not depend on where the square lies.
    const Box ink = inkBox(image, 0, 0, image.width, image.height);
    // In the dotted look 60 columns lie 1.2 pixels apart: 59 * 1.2 = 70.8, plus a dot 1 pixel
    // wide, gives 71.8. The 3 pixels of tolerance take up such rounding at the edges.
    EXPECT_NEAR(ink.width(), 72, 3);
    EXPECT_NEAR(ink.height(), 72, 3);
    // Halfway along 72 pixels is 36, so this is the middle of the square. Higher values mean more
    // ink, and 128 is about half of full black.
    EXPECT_GE(image.at(ink.left + 36, ink.top + 36), 128);
  }
}

}  // namespace
}  // namespace tarvin::render
