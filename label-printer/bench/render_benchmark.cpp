// What rendering costs: one label to PDF and to PNG, the time a label adds to a run whose
// file is written again after every label (as a rendering printer target does), and
// tarvin-render on 1,000 labels.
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
  const fixtures::Bytes label = fixtures::printedLabel(tarvin::FormatNameExtSizeDate, 0, 20);
  const WorkFolder folder;
  const std::string path = folder / name;
  for (auto _ : state) {
    std::string error;
    if (!renderToFile(label, path, {}, error)) state.SkipWithError(error.c_str());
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

// The time the label after `range(0)` printed ones adds: fed to the printer, then the file
// written again (the whole PDF, or the new image).
void addLabelToRun(benchmark::State& state, const char* name) {
  const auto before = static_cast<int>(state.range(0));
  const fixtures::Bytes run = fixtures::printedRun(before);
  // The run without its reset, which printedRun ends with.
  const fixtures::Bytes earlier(
      run.begin(), run.end() - static_cast<std::ptrdiff_t>(fixtures::printedReset().size()));
  const fixtures::Bytes label = fixtures::printedLabel(tarvin::FormatNameExtSizeDate, 0, 20);
  const WorkFolder folder;
  const std::string path = folder / name;
  for (auto _ : state) {
    state.PauseTiming();
    EscpPrinter printer;
    printer.feed(earlier);
    state.ResumeTiming();
    printer.feed(label);
    std::string error;
    if (!writePages(printer.pages(), path, {}, error, static_cast<size_t>(before))) {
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

// The built converter on a file of 1,000 labels, from start to exit.
void thousandLabels(benchmark::State& state, const char* name) {
  const WorkFolder folder;
  const std::string input = folder / "labels.prn";
  {
    const fixtures::Bytes run = fixtures::printedRun(1000);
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
