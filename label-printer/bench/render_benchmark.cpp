// What rendering costs: one label to PDF and to PNG, the time a label adds to a run whose
// file is written again after every label (with the renderer alone, and through tarvin's
// printer target that draws into PDF and PNG files), and tarvin-render on 1,000 labels.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "label_streams.h"
#include "program_state.h"
#include "render_file.h"
#include "rendering_printer.h"

namespace {

using namespace tarvin::render;

// A folder of its own under the system's temporary folder, removed at the end.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "render-bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void renderOneLabel(benchmark::State& state, const char* name) {
  const Bytes label = printedLabel(tarvin::FormatNameExtSizeDate, 0, 20);
  const WorkFolder folder;
  const std::string path = folder / name;
  for (auto _ : state) {
    EscpPrinter printer;
    printer.feed(label);
    std::string error;
    if (!writePages(printer.pages(), path, {}, error)) state.SkipWithError(error.c_str());
  }
}

void BM_OneLabelToPdf(benchmark::State& state) {
  renderOneLabel(state, "label.pdf");
}
BENCHMARK(BM_OneLabelToPdf)->Unit(benchmark::kMillisecond);

void BM_OneLabelToPng(benchmark::State& state) {
  renderOneLabel(state, "label.png");
}
BENCHMARK(BM_OneLabelToPng)->Unit(benchmark::kMillisecond);

// A run of `range(0)` printed labels (without the reset that printedRun ends with), the label
// to add to it, and the file they go to.
struct RunToExtend {
  RunToExtend(const benchmark::State& state, const char* name)
      : before(static_cast<size_t>(state.range(0))), path(folder / name) {
    const Bytes run = printedRun(static_cast<int>(before));
    earlier.assign(run.begin(), run.end() - static_cast<std::ptrdiff_t>(printedReset().size()));
  }
  const size_t before;
  Bytes earlier;
  const Bytes label = printedLabel(tarvin::FormatNameExtSizeDate, 0, 20);
  const WorkFolder folder;
  const std::string path;
};

// The time one more label adds to the run: fed to the printer, then the file written again
// (the whole PDF, or the new image).
void addLabelToRun(benchmark::State& state, const char* name) {
  const RunToExtend run(state, name);
  for (auto _ : state) {
    state.PauseTiming();
    EscpPrinter printer;
    printer.feed(run.earlier);
    state.ResumeTiming();
    printer.feed(run.label);
    std::string error;
    if (!writePages(printer.pages(), run.path, {}, error, run.before)) {
      state.SkipWithError(error.c_str());
    }
  }
}

void BM_LabelAddedToRunPdf(benchmark::State& state) {
  addLabelToRun(state, "run.pdf");
}
BENCHMARK(BM_LabelAddedToRunPdf)->Arg(9)->Arg(29)->Arg(99)->Unit(benchmark::kMillisecond);

void BM_LabelAddedToRunPng(benchmark::State& state) {
  addLabelToRun(state, "run.png");
}
BENCHMARK(BM_LabelAddedToRunPng)->Arg(9)->Arg(29)->Arg(99)->Unit(benchmark::kMillisecond);

// Hands `bytes` to `printer` one by one, as the program does; false at a fault.
bool print(tarvin::Printer& printer, const Bytes& bytes) {
  for (const uint8_t byte : bytes) {
    if (printer.write(byte) != tarvin::PrinterStatus::Ok) return false;
  }
  return true;
}

// The same as addLabelToRun through the printer target: each byte handed over on its own,
// the file written at the label's form feed with outside signals deferred. The printer of
// every iteration prints the earlier labels first, each into the file, so iterations are few.
void addLabelThroughPrinterTarget(benchmark::State& state, const char* name) {
  const RunToExtend run(state, name);
  for (auto _ : state) {
    state.PauseTiming();
    tarvin::RenderingPrinter printer(run.path);
    const bool printed = print(printer, run.earlier);
    state.ResumeTiming();
    if (!printed || !print(printer, run.label))
      state.SkipWithError("the file could not be written");
  }
}

void BM_LabelAddedThroughPrinterTargetPdf(benchmark::State& state) {
  addLabelThroughPrinterTarget(state, "run.pdf");
}
BENCHMARK(BM_LabelAddedThroughPrinterTargetPdf)
    ->Arg(9)
    ->Arg(29)
    ->Arg(99)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_LabelAddedThroughPrinterTargetPng(benchmark::State& state) {
  addLabelThroughPrinterTarget(state, "run.png");
}
BENCHMARK(BM_LabelAddedThroughPrinterTargetPng)
    ->Arg(9)
    ->Arg(29)
    ->Arg(99)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The built converter on a file of 1,000 labels, from start to exit.
void thousandLabels(benchmark::State& state, const char* name) {
  const WorkFolder folder;
  const std::string input = folder / "labels.prn";
  {
    const Bytes run = printedRun(1000);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(run.data()), static_cast<std::streamsize>(run.size()));
  }
  const std::string output = folder / name;
  for (auto _ : state) {
    std::vector<char*> argv = {const_cast<char*>(TARVIN_RENDER_PROGRAM),
                               const_cast<char*>(input.c_str()), const_cast<char*>(output.c_str()),
                               nullptr};
    pid_t child = -1;
    int status = -1;
    if (posix_spawn(&child, TARVIN_RENDER_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("tarvin-render failed");
    }
  }
}

void BM_TarvinRender1000LabelsPdf(benchmark::State& state) {
  thousandLabels(state, "labels.pdf");
}
BENCHMARK(BM_TarvinRender1000LabelsPdf)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_TarvinRender1000LabelsPng(benchmark::State& state) {
  thousandLabels(state, "labels.png");
}
BENCHMARK(BM_TarvinRender1000LabelsPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
