/*
 * Runs the real program on a test machine and keeps the bytes it prints. Each stream comes from a
 * new machine and program, so no printer setting or survey carries over. Labels are made by
 * filling in the program's survey and state directly, then calling its own print code.
 */
#include "label_streams.h"

#include <cstdio>
#include <memory>

#include "data_segment.h"
#include "label_printing.h"
#include "main_loop.h"
#include "menu.h"
#include "test_machine.h"

namespace tarvin::render {
namespace {

// What `print` sends to the printer of a freshly started program.
template <typename Print>
Bytes printed(Print print) {
  TestMachine machine;
  const auto program = std::make_unique<Program>(machine);
  startProgram(*program);
  // Whatever startup prints is left out by keeping just the bytes after this count.
  const size_t before = machine.printed().size();
  print(*program);
  return Bytes(machine.printed().begin() + static_cast<std::ptrdiff_t>(before),
               machine.printed().end());
}

}  // namespace

// `files` must not exceed the survey's rows, and `heading` indexes the menu's texts.
Bytes printedLabel(int16_t format, int16_t heading, int files) {
  return printed([&](Program& program) {
    DiskSurvey& survey = program.data.diskSurvey;
    std::snprintf(survey.volumeLabel, sizeof survey.volumeLabel, "WORK DISK  ");
    survey.totalK = 354;
    survey.freeK = 100;
    survey.freePercent = 28;
    survey.files.count = static_cast<uint16_t>(files);
    for (int i = 0; i < files; ++i) {
      FileEntry& file = survey.files.rows[i];
      std::snprintf(file.name, sizeof file.name, "FILE%02d.TXT", i + 1);
      file.sizeK = i + 1;
      // DOS packs the years since 1980 from bit 9, the month from bit 5 and the day below: file 20
      // gets 7 << 9 | 3 << 5 | 20 = 3700. File 29 starts again at day 1.
      file.dosDate = static_cast<uint16_t>((1987 - 1980) << 9 | 3 << 5 | (i % 28 + 1));
    }
    ProgramState& state = program.data.state;
    state.labelFormat = format;
    state.formatIndex = format;
    state.headingInEffect = heading;
    std::snprintf(state.headingText, sizeof state.headingText, "%s", MenuColumns[2].texts[heading]);
    printLabel(program);
  });
}

Bytes printedSampleLabel() {
  return printed(printSampleLabel);
}

Bytes printedReset() {
  return printed(resetPrinter);
}

std::vector<NamedStream> everyLabel() {
  return {
      {"sample", printedSampleLabel()},
      {"names", printedLabel(FormatName, 0, 20)},
      {"names and extensions", printedLabel(FormatNameExt, 1, 15)},
      {"with sizes", printedLabel(FormatNameExtSize, 2, 12)},
      {"with sizes and dates", printedLabel(FormatNameExtSizeDate, 0, 20)},
      {"empty disk", printedLabel(FormatNameExtSizeDate, 0, 0)},
  };
}

Bytes printedRun(int count) {
  Bytes run;
  for (int i = 0; i < count; ++i) {
    // Format, heading and file count cycle separately: i = 5 gives the second format, heading 2
    // and 6 files.
    const auto format = static_cast<int16_t>(FormatName + i % 4);
    const Bytes label = printedLabel(format, static_cast<int16_t>(i % 3), 1 + i % 20);
    run.insert(run.end(), label.begin(), label.end());
  }
  const Bytes reset = printedReset();
  run.insert(run.end(), reset.begin(), reset.end());
  return run;
}

}  // namespace tarvin::render
