// tarvin-render's command line, and the output kinds and image names its OUTPUT gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_command.h"
#include "render_options.h"

namespace tarvin::render {
namespace {

using Words = std::vector<std::string>;

TEST(RenderCommand, ReadsNamesAndOptions) {
  struct Case {
    Words arguments;
    std::string input;
    std::string output;
    double width;
    int dpi;
  };
  // Options may stand before, between or after the names, with the value after "=" or in the next
  // word. A lone "-" is a name, not an option. After "--" every word is a name, so "--dpi" becomes
  // the input there. Cases that leave an option out expect the defaults, 3.5 in and 300 dpi, and
  // the 0.5, 14, 30 and 1200 cases show that both ends of each range are accepted.
  const Case cases[] = {
      {{"labels.prn", "labels.pdf"}, "labels.prn", "labels.pdf", 3.5, 300},
      {{"-", "out.PNG"}, "-", "out.PNG", 3.5, 300},
      {{"--dpi", "150", "in", "out.png"}, "in", "out.png", 3.5, 150},
      {{"in", "--dpi=600", "out.png", "--page-width=8.5"}, "in", "out.png", 8.5, 600},
      {{"--page-width", "4", "in", "out.pdf"}, "in", "out.pdf", 4, 300},
      {{"--page-width=0.5", "--dpi=30", "in", "out.pdf"}, "in", "out.pdf", 0.5, 30},
      {{"--page-width=14", "--dpi=1200", "in", "out.pdf"}, "in", "out.pdf", 14, 1200},
      {{"--", "--dpi", "-x.pdf"}, "--dpi", "-x.pdf", 3.5, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RenderCommand command = readRenderCommand(c.arguments);
    EXPECT_EQ(command.usageError, "");
    EXPECT_FALSE(command.help);
    EXPECT_EQ(command.input, c.input);
    EXPECT_EQ(command.output, c.output);
    // Exact comparison is fine here because every width in the table has an exact binary value.
    EXPECT_EQ(command.options.pageWidthInches, c.width);
    EXPECT_EQ(command.options.dotsPerInch, c.dpi);
  }
}

TEST(RenderCommand, HelpWinsOverEverythingAfterIt) {
  EXPECT_TRUE(readRenderCommand({"--help"}).help);
  // The unknown option after --help doesn't turn the result into an error, and the name before it
  // doesn't stop help from being set.
  EXPECT_TRUE(readRenderCommand({"in", "--help", "--bogus"}).help);
  EXPECT_EQ(readRenderCommand({"--help"}).usageError, "");
  EXPECT_TRUE(renderUsage().starts_with("Usage: tarvin-render [OPTION]... INPUT OUTPUT.pdf|"));
}

TEST(RenderCommand, SaysWhatIsWrong) {
  struct Case {
    Words arguments;
    std::string error;
  };
  // Only one error is reported, so the order of the checks shows: a lone "--dpi" complains of its
  // missing value, not of the missing names. An extension with nothing before it, as in
  // "dir/.png", is no output name. 29, 1201 and 0.4 lie just outside the ranges, and "300x" shows
  // that the whole value must be a number. "nan" needs its own case because it compares false with
  // both bounds, so a test for "too small or too large" would let it through.
  const Case cases[] = {
      {{}, "INPUT and OUTPUT are missing"},
      {{"in"}, "OUTPUT is missing"},
      {{"in", "a.pdf", "b.pdf"}, "one INPUT and one OUTPUT only; 'b.pdf' is one too many"},
      {{"in", "out.jpg"}, "OUTPUT must end in .pdf or .png, not 'out.jpg'"},
      {{"in", "out"}, "OUTPUT must end in .pdf or .png, not 'out'"},
      {{"in", ".pdf"}, "OUTPUT must end in .pdf or .png, not '.pdf'"},
      {{"in", "dir/.png"}, "OUTPUT must end in .pdf or .png, not 'dir/.png'"},
      {{"-v", "in", "out.pdf"}, "unknown option '-v'"},
      {{"--dpi"}, "option '--dpi' needs a value"},
      {{"in", "out.png", "--page-width"}, "option '--page-width' needs a value"},
      {{"--dpi=29", "in", "out.png"}, "--dpi takes a whole number from 30 to 1200, not '29'"},
      {{"--dpi=1201", "in", "out.png"}, "--dpi takes a whole number from 30 to 1200, not '1201'"},
      {{"--dpi=300x", "in", "out.png"}, "--dpi takes a whole number from 30 to 1200, not '300x'"},
      {{"--dpi=", "in", "out.png"}, "--dpi takes a whole number from 30 to 1200, not ''"},
      {{"--page-width=0.4", "in", "out.pdf"},
       "--page-width takes a number of inches from 0.5 to 14, not '0.4'"},
      {{"--page-width=inf", "in", "out.pdf"},
       "--page-width takes a number of inches from 0.5 to 14, not 'inf'"},
      {{"--page-width=nan", "in", "out.pdf"},
       "--page-width takes a number of inches from 0.5 to 14, not 'nan'"},
      {{"--page-width=3,5", "in", "out.pdf"},
       "--page-width takes a number of inches from 0.5 to 14, not '3,5'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RenderCommand command = readRenderCommand(c.arguments);
    EXPECT_EQ(command.usageError, c.error);
    // A usage error and a request for help are kept apart, so a caller can tell the two outcomes
    // from each other.
    EXPECT_FALSE(command.help);
  }
}

TEST(RenderCommand, ReadsTheLabelStockOptions) {
  // The stock's name is a single argument with a space in it, and it is kept as typed. The parser
  // gets no list of stocks, so it can't tell whether cell 7 exists; planSheets refuses a start
  // beyond the stock's cells.
  const RenderCommand sheet =
      readRenderCommand({"--sheet", "Avery 5161", "--start=7", "--fit", "in", "out.pdf"});
  EXPECT_EQ(sheet.usageError, "");
  EXPECT_EQ(sheet.sheet, "Avery 5161");
  EXPECT_EQ(sheet.start, 7u);
  EXPECT_TRUE(sheet.fit);
  EXPECT_EQ(sheet.output, "out.pdf");

  // Without --sheet the name stays empty, which stands for no label stock, and start is 1 because
  // cells are counted from one.
  const RenderCommand plain = readRenderCommand({"in", "out.pdf"});
  EXPECT_EQ(plain.sheet, "");
  EXPECT_EQ(plain.start, 1u);
  EXPECT_FALSE(plain.fit);
  EXPECT_FALSE(plain.listSheets);

  // Listing needs neither INPUT nor OUTPUT, and the word after the option goes to listWord instead
  // of being read as INPUT. The word may be left out, which leaves listWord empty.
  const RenderCommand list = readRenderCommand({"--list-sheets", "avery"});
  EXPECT_EQ(list.usageError, "");
  EXPECT_TRUE(list.listSheets);
  EXPECT_EQ(list.listWord, "avery");
  EXPECT_EQ(readRenderCommand({"--list-sheets"}).listWord, "");

  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // --start and --fit are refused without a stock even when both names are present. An empty
  // --sheet value is an error of its own, since an empty name otherwise means that no stock was
  // asked for. Zero fails as a start because cells begin at 1.
  const Case wrong[] = {
      {{"--start=2", "in", "out.pdf"}, "--start needs --sheet"},
      {{"--fit", "in", "out.pdf"}, "--fit needs --sheet"},
      {{"--sheet=", "in", "out.pdf"}, "--sheet needs the name of a label stock"},
      {{"--sheet", "Avery 5161", "--start=0", "in", "out.pdf"},
       "--start takes a cell number from 1, not '0'"},
      {{"--sheet", "Avery 5161", "--start=first", "in", "out.pdf"},
       "--start takes a cell number from 1, not 'first'"},
      {{"--sheet", "Avery 5161", "in"}, "OUTPUT is missing"},
      {{"--list-sheets", "avery", "dymo"}, "--list-sheets takes one WORD at most"},
  };
  for (const Case& c : wrong) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(readRenderCommand(c.arguments).usageError, c.error);
  }
}

TEST(RenderOptions, OutputKindByExtensionAndImageNamesPerPage) {
  EXPECT_EQ(outputFormatOf("a.pdf"), OutputFormat::Pdf);
  EXPECT_EQ(outputFormatOf("dir/a.PdF"), OutputFormat::Pdf);
  EXPECT_EQ(outputFormatOf("a.png"), OutputFormat::Png);
  // Only the last extension counts, so a.pdf.txt is not a PDF, and "pdf" without a dot has no
  // extension at all.
  EXPECT_EQ(outputFormatOf("a.pdf.txt"), std::nullopt);
  EXPECT_EQ(outputFormatOf("pdf"), std::nullopt);
  EXPECT_EQ(pngPagePath("labels.png", 1), "labels-1.png");
  // The page number goes in before the last dot, so the "2" in run.2 stays part of the name, and
  // the extension keeps its capitals.
  EXPECT_EQ(pngPagePath("out/run.2.PNG", 12), "out/run.2-12.PNG");
}

}  // namespace
}  // namespace tarvin::render

namespace tarvin::render {
namespace {

TEST(RenderCommand, LookIsSmoothUnlessDotsAreAskedFor) {
  EXPECT_EQ(readRenderCommand({"in", "out.pdf"}).options.look, Look::Smooth);
  EXPECT_EQ(readRenderCommand({"--look=dots", "in", "out.pdf"}).options.look, Look::Dots);
  EXPECT_EQ(readRenderCommand({"--look", "dots", "in", "out.png"}).options.look, Look::Dots);
  // When an option is repeated the last value wins, so an earlier --look=dots can be overridden
  // later on the line.
  EXPECT_EQ(readRenderCommand({"--look=dots", "--look=smooth", "in", "out.pdf"}).options.look,
            Look::Smooth);
  // The value must be a full word, as a shortened one such as "dot" is refused and quoted back.
  EXPECT_EQ(readRenderCommand({"--look=dot", "in", "out.pdf"}).usageError,
            "--look takes smooth or dots, not 'dot'");
  EXPECT_EQ(readRenderCommand({"--look"}).usageError, "option '--look' needs a value");
}

}  // namespace
}  // namespace tarvin::render
