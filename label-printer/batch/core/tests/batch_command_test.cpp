// The command line of tarvin-batch: options in both forms, the menu's items by their words, and
// every way a command line can be wrong.
#include "batch_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvin::batch {
namespace {

// One command line mixes attached and separate values. The "-" after --catalogue must be taken as
// its value and not as an input, and "-odd.img" counts as an input only because "--" stands before
// it.
TEST(BatchCommand, TakesImagesFoldersAndEveryOptionInBothForms) {
  const BatchCommand command =
      readBatchCommand({"-r", "--format=ext", "--heading", "confidential", "-o", "sheet.pdf",
                        "--sheet", "Avery 5161", "--start=3", "--look=dots", "--catalogue", "-",
                        "--files", "a.img", "disks", "--", "-odd.img"});
  EXPECT_EQ(command.usageError, "");
  EXPECT_TRUE(command.recursive);
  // "ext" is item 2 and "confidential" is item 2 of its own list, both counted from 0.
  EXPECT_EQ(command.format, 2);
  EXPECT_EQ(command.heading, 2);
  EXPECT_EQ(command.output, "sheet.pdf");
  EXPECT_EQ(command.sheet, "Avery 5161");
  EXPECT_EQ(command.start, "3");
  EXPECT_EQ(command.look, "dots");
  EXPECT_EQ(command.catalogue, "-");
  EXPECT_TRUE(command.files);
  EXPECT_EQ(command.inputs, (std::vector<std::string>{"a.img", "disks", "-odd.img"}));
}

// Covers the short option with its value attached, and the defaults of the fields that the command
// line leaves alone.
TEST(BatchCommand, StartsWithTheMenuAsTarvinStartsIt) {
  const BatchCommand command = readBatchCommand({"-olabels.prn", "a.img"});
  EXPECT_EQ(command.usageError, "");
  EXPECT_EQ(command.format, 4);  // "Filename.ext, size, date"
  EXPECT_EQ(command.heading, 0);
  EXPECT_EQ(command.output, "labels.prn");
  EXPECT_FALSE(command.recursive);
}

// The words are written out again here, so a change of their order in the parser fails the test
// instead of silently giving another menu item.
TEST(BatchCommand, NamesEachMenuItemByItsWord) {
  const std::vector<std::string> formats = {"sample", "name", "ext", "size", "date"};
  for (size_t i = 0; i < formats.size(); ++i) {
    EXPECT_EQ(readBatchCommand({"--format=" + formats[i], "a.img"}).format, static_cast<int>(i));
  }
  const std::vector<std::string> headings = {"none", "internal", "confidential"};
  for (size_t i = 0; i < headings.size(); ++i) {
    EXPECT_EQ(readBatchCommand({"--heading", headings[i], "a.img"}).heading, static_cast<int>(i));
  }
}

// Without --help the same empty list of inputs would be an error.
TEST(BatchCommand, HelpNeedsNoImage) {
  const BatchCommand command = readBatchCommand({"--help"});
  EXPECT_TRUE(command.help);
  EXPECT_EQ(command.usageError, "");
}

// The last two cases are faults between options, found only after the whole line is read; most of
// the others stop the reading at the argument concerned.
TEST(BatchCommand, RefusesWhatItCannotDo) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{}, "IMAGE or FOLDER is missing"},
      {{"-r"}, "IMAGE or FOLDER is missing"},
      {{"--format=big", "a.img"}, "--format takes sample, name, ext, size or date, not 'big'"},
      {{"--heading=secret", "a.img"},
       "--heading takes none, internal or confidential, not 'secret'"},
      {{"a.img", "-o"}, "-o needs a value"},
      {{"a.img", "--catalogue="}, "--catalogue needs a value"},
      {{"-x", "a.img"}, "unknown option -x"},
      {{"--fits", "a.img"}, "unknown option --fits"},
      {{"-rf", "a.img"}, "unknown option -rf"},
      {{"--recursive=yes", "a.img"}, "--recursive takes no value"},
      {{"--start=2", "a.img"}, "--start places labels on a --sheet, and none is given"},
      {{"--files", "a.img"}, "--files adds rows to a --catalogue, and none is given"},
  };
  // The cases have no names, so a failure prints the arguments to tell which one it was.
  for (const auto& c : cases) {
    EXPECT_EQ(readBatchCommand(c.arguments).usageError, c.error)
        << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace tarvin::batch
