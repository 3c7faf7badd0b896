// The built tarvin in a real terminal (tmux) on a flux capture with a
// sector no revolution reads: the unreadable-disk prompt names the sector
// and the capture's count of bad ones on the row above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_writer.h"
#include "fat_image.h"
#include "files.h"
#include "scratch_directory.h"
#include "tmux_terminal.h"

namespace tarvin {
namespace {

using dostest::shellQuote;
using dostest::TmuxTerminal;

TEST(TarvinOnACapture, ABadRootDirectorySectorIsNamedAtThePrompt) {
  if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is missing";
  dostest::ScratchDirectory scratch("tarvin-capture");
  ASSERT_FALSE(scratch.path().empty());
  dostest::prepareDiskTools();
  dostest::FatImage made(360, "RESCUED");
  made.addFile("README.TXT", 2048);
  ASSERT_TRUE(made.ok()) << made.failures();
  const std::string bytes = dostest::readFile(made.path());
  const std::vector<uint8_t> image(bytes.begin(), bytes.end());
  // A 360K diskette's root directory starts at logical sector 5 (after the
  // boot sector and two FATs of 2): cylinder 0, head 0, sector 6.
  DiskLayout layout;
  layout.cylinders = 40;
  layout.sectors = 9;
  layout.cellNanoseconds = 2000;
  layout.jitterNanoseconds = 150;
  layout.speedDrift = 0.01;
  const std::vector<SectorDamage> damages{{0, 0, 6, Damage::DataCrc, -1}};
  const std::vector<uint8_t> capture = scpCapture(image, layout, damages);
  ASSERT_TRUE(
      dostest::writeFile(scratch / "disk.scp", std::string(capture.begin(), capture.end())));

  TmuxTerminal terminal("cd " + shellQuote(scratch.path()) +
                        " && TARVIN_A=disk.scp TARVIN_PRN=out.prn " + shellQuote(TARVIN_PROGRAM) +
                        "; echo EXIT=$?");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForText("override the volume label.")) << "the menu did not appear";
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("The diskette in A: could not be read."));
  const std::vector<std::string> screen = terminal.screen();
  ASSERT_GE(screen.size(), 25u);
  // Rows 22 to 25 from column 38 (the screen's rows count from 1).
  const std::string reason = "CRC error: C 0 H 0 S 6, 1 of 720 bad";
  EXPECT_TRUE(screen[21].ends_with(reason)) << screen[21];
  EXPECT_TRUE(screen[22].ends_with("The diskette in A: could not be read.")) << screen[22];
  EXPECT_TRUE(screen[23].ends_with("It may be unformatted or a non-DOS disk.")) << screen[23];
  EXPECT_TRUE(screen[24].ends_with("Press return to start over or Esc to quit.")) << screen[24];

  // Return starts over: the menu again, the prompt and its reason gone.
  terminal.keys("Enter");
  ASSERT_TRUE(dostest::waitFor([&] { return !terminal.shows(reason); }));
  EXPECT_TRUE(terminal.shows("override the volume label."));
  terminal.keys("Escape");
  ASSERT_TRUE(terminal.waitForText("EXIT=0"));
  EXPECT_EQ(dostest::readFile(scratch / "out.prn").find("RESCUED"), std::string::npos)
      << "no label is printed from a disk that could not be read";
}

}  // namespace
}  // namespace tarvin
