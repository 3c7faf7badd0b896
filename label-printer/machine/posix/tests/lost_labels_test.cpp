// The labels a run could not deliver, saved to a PDF of their own: a new file beside the
// earlier ones, on the run's stock from the cell meant for the first, and in $TMPDIR when the
// current folder cannot take it.
#include "lost_labels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "files.h"
#include "label_stocks.h"
#include "label_streams.h"
#include "pdf_tools.h"
#include "program_state.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;

// The pages of labels 1 to `count`, the last name of label n FILE(5 + n).TXT.
std::vector<render::Page> labels(int count) {
  render::EscpPrinter printer;
  for (int n = 1; n <= count; ++n)
    EXPECT_TRUE(printer.feed(render::printedLabel(FormatNameExt, 0, 5 + n)));
  return printer.pages();
}

class LostLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render::missingPdfTools(), "");
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_EQ(::chdir(scratch_.path().c_str()), 0);
    ASSERT_TRUE(fs::create_directory(scratch_ / "tmp"));
    ASSERT_EQ(::setenv("TMPDIR", (scratch_ / "tmp").c_str(), 1), 0);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    EXPECT_EQ(::chdir(before_.c_str()), 0);
  }

  const std::string before_ = fs::current_path().string();
  dostest::ScratchDirectory scratch_{"tarvin-lost"};
};

TEST_F(LostLabelsTest, GoToANewFileBesideTheEarlierOnes) {
  ASSERT_TRUE(dostest::writeFile(scratch_ / "tarvin-unprinted.pdf", "earlier"));
  EXPECT_EQ(saveLostLabels(labels(1), std::nullopt, 1, {}),
            "the label not printed is saved in " + scratch_ / "tarvin-unprinted-2.pdf\n");
  EXPECT_EQ(dostest::readFile(scratch_ / "tarvin-unprinted.pdf"), "earlier");
  const render::PdfInfo info = render::pdfInfo(scratch_ / "tarvin-unprinted-2.pdf");
  EXPECT_EQ(info.pages, 1) << info.output;
  EXPECT_EQ(info.width, 252);

  // On the stock: the two labels of a sheet from cell 18 are in its cells 18 and 19.
  EXPECT_EQ(saveLostLabels(labels(2), SheetChoice{render::avery5161(), 1}, 18, {}),
            "the 2 labels not printed are saved in " + scratch_ / "tarvin-unprinted-3.pdf\n");
  const std::string sheet = scratch_ / "tarvin-unprinted-3.pdf";
  EXPECT_EQ(render::pdfInfo(sheet).pages, 1);
  EXPECT_EQ(render::pdfInfo(sheet).width, 612);
  std::vector<render::PdfWord> first;   // a name on both labels
  std::vector<render::PdfWord> second;  // a name on label 2 alone
  for (const render::PdfWord& word : render::pdfWords(sheet)) {
    if (word.text == "FILE01.TXT") first.push_back(word);
    if (word.text == "FILE07.TXT") second.push_back(word);
  }
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_GT(first[0].xMin, 306);  // right, ninth row
  EXPECT_GT(first[0].yMin, 8 * 72);
  EXPECT_LT(first[1].xMin, 306);  // left, last row
  EXPECT_GT(first[1].yMin, first[0].yMin + 36);
  EXPECT_LT(second[0].xMin, 306);
  EXPECT_TRUE(fs::is_empty(scratch_ / "tmp"));
}

TEST_F(LostLabelsTest, GoToTmpdirWhenTheCurrentFolderIsGone) {
  ASSERT_TRUE(fs::create_directory(scratch_ / "gone"));
  ASSERT_EQ(::chdir((scratch_ / "gone").c_str()), 0);
  ASSERT_TRUE(fs::remove(scratch_ / "gone"));
  EXPECT_EQ(saveLostLabels(labels(1), std::nullopt, 1, {}),
            "the label not printed is saved in " + scratch_ / "tmp/tarvin-unprinted.pdf\n");
  EXPECT_EQ(render::pdfInfo(scratch_ / "tmp/tarvin-unprinted.pdf").pages, 1);

  // Nowhere to go: said so, and no file is left.
  ASSERT_EQ(::setenv("TMPDIR", (scratch_ / "missing").c_str(), 1), 0);
  EXPECT_EQ(saveLostLabels(labels(1), std::nullopt, 1, {}),
            "the label not printed could not be saved either: no folder could take the file\n");
}

}  // namespace
}  // namespace tarvin
