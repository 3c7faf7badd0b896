// What opening and surveying a 1.44M diskette costs when its drive is a flux capture: each
// format of capture written from one image mkfs.fat and mtools filled, opened as tarvin opens a
// drive (the decoding child included) and walked to its last directory entry. The raw image
// is the yardstick.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "capture_writer.h"
#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "scratch_directory.h"
#include "volume_walk.h"

namespace {

using namespace tarvin;

// A full working diskette: folders of letters, sources and a few large files.
const std::vector<uint8_t>& diskette() {
  static const std::vector<uint8_t> bytes = [] {
    dostest::prepareDiskTools();
    dostest::FatImage image(1440, "CAPTURED");
    image.makeDirectories({"LETTERS", "SOURCE", "SOURCE/OLD"});
    image.addFiles("LETTERS", "LTR", 60);
    image.addFiles("SOURCE", "SRC", 40);
    image.addFiles("SOURCE/OLD", "OLD", 20);
    for (int i = 0; i < 6; ++i)
      image.addFile("DATA" + std::to_string(i) + ".BIN", 150'000);
    if (!image.ok()) return std::vector<uint8_t>{};
    const std::string read = dostest::readFile(image.path());
    return std::vector<uint8_t>(read.begin(), read.end());
  }();
  return bytes;
}

// A 1.44M drive as a flux reader records it: 300 rpm, jitter and a drifting speed.
DiskLayout highDensity(int revolutions) {
  DiskLayout layout;
  layout.revolutions = revolutions;
  layout.jitterNanoseconds = 80;
  layout.speedDrift = 0.015;
  return layout;
}

dostest::ScratchDirectory& scratch() {
  static dostest::ScratchDirectory folder("capture-bench");
  return folder;
}

bool put(const std::string& path, const std::vector<uint8_t>& bytes) {
  return dostest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Opens the drive at `path` afresh each round, so that nothing decoded before is reused.
void survey(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("the capture could not be written");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<Volume> volume = openHostVolume(path);
    const VolumeWalk walk = walkVolume(*volume);
    if (!walk.complete()) {
      state.SkipWithError("the capture did not read to its end");
      return;
    }
    benchmark::DoNotOptimize(walk.directories.size());
  }
}

void BM_SurveyRawImage(benchmark::State& state) {
  const std::string path = scratch() / "disk.img";
  survey(state, put(path, diskette()) ? path : "");
}

void BM_SurveyHfe(benchmark::State& state) {
  const std::string path = scratch() / "disk.hfe";
  survey(state, put(path, hfeCapture(diskette(), highDensity(1))) ? path : "");
}

void BM_SurveyScp(benchmark::State& state) {
  const int revolutions = static_cast<int>(state.range(0));
  const std::string path = scratch() / ("disk" + std::to_string(revolutions) + ".scp");
  survey(state, put(path, scpCapture(diskette(), highDensity(revolutions))) ? path : "");
}

void BM_SurveyKryofluxStream(benchmark::State& state) {
  const std::string folder = scratch() / "disk-stream";
  bool written = dostest::runCommand("mkdir -p " + dostest::shellQuote(folder)).status == 0;
  for (const auto& [name, bytes] : kryofluxCapture(diskette(), highDensity(3)))
    written = written && put(folder + "/" + name, bytes);
  survey(state, written ? folder : "");
}

BENCHMARK(BM_SurveyRawImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyHfe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyScp)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyKryofluxStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
