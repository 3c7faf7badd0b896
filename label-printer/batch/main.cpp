// tarvin-batch: a diskette label for every disk image of a collection, as tarvin prints it for
// the image in drive A:, and a catalogue of what each holds.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch_command.h"
#include "batch_session.h"
#include "catalogue.h"
#include "facts_ahead.h"
#include "form_printer.h"
#include "host_clock.h"
#include "host_volume.h"
#include "image_collection.h"
#include "image_decoder.h"
#include "printer_port.h"
#include "printer_target.h"
#include "progress_line.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace {

using namespace tarvin;
using namespace tarvin::batch;

int usageError(const std::string& message) {
  std::fprintf(stderr, "tarvin-batch: %s\nTry 'tarvin-batch --help' for more information.\n",
               message.c_str());
  return 2;
}

int runBatch(const BatchCommand& command) {
  render::Look look = render::Look::Smooth;
  if (!command.look.empty()) {
    const auto chosen = render::lookOf(command.look);
    if (!chosen) return usageError("--look takes smooth or dots, not " + command.look);
    look = *chosen;
  }
  const std::string target =
      command.output.empty() ? std::string(PrinterPort::kDefaultTarget) : command.output;
  std::optional<SheetChoice> sheet;
  if (!command.sheet.empty()) {
    if (!drawsLabels(target)) {
      return usageError("--sheet places labels for a .pdf, .png or cups: target, not for " +
                        target);
    }
    std::string error;
    if (!chooseSheet(command.sheet, command.start, "--sheet", "--start", sheet, error)) {
      return usageError(error);
    }
  }

  int status = 0;
  const Collection collection = collectImages(command.inputs, command.recursive);
  for (const std::string& problem : collection.problems) {
    std::fprintf(stderr, "tarvin-batch: %s\n", problem.c_str());
    status = 1;
  }
  if (collection.images.empty()) {
    std::fprintf(stderr, "tarvin-batch: no disk images found\n");
    return 1;
  }

  std::FILE* catalogueFile = nullptr;
  if (command.catalogue == "-") {
    catalogueFile = stdout;
  } else if (!command.catalogue.empty()) {
    catalogueFile = std::fopen(command.catalogue.c_str(), "wb");
    if (catalogueFile == nullptr) {
      std::perror(("tarvin-batch: cannot write " + command.catalogue).c_str());
      return 1;
    }
  }
  std::optional<Catalogue> catalogue;
  if (catalogueFile != nullptr) catalogue.emplace(catalogueFile);

  std::unique_ptr<HostPrinter> printer = openPrinterTarget(target, std::move(sheet), look);
  // A PDF or PNG file is written once, when the run ends, instead of again after every label
  // (the whole of a PDF each time).
  if (!target.starts_with("cups:")) {
    if (auto* drawing = dynamic_cast<FormPrinter*>(printer.get())) drawing->deliverAtClose();
  }
  HostClock clock;
  BatchSession session(*printer, clock, command.format, command.heading);
  ProgressLine progress(collection.images.size());
  // Reading, digesting and walking a diskette takes longer than its label: a thread for every
  // other core, eight at most, does it beside the labels, twice as many images ahead at most.
  // A run that decodes an image in a child process works the facts out alone, since that child
  // must not inherit what a thread holds.
  constexpr unsigned kMostThreads = 8;
  const bool decodes =
      std::any_of(collection.images.begin(), collection.images.end(), decodedApart);
  const size_t threads =
      decodes ? 0 : std::clamp(std::thread::hardware_concurrency(), 2U, kMostThreads + 1) - 1;
  FactsAhead facts(collection.images, command.files, threads, 2 * (threads + 1));
  size_t done = 0;
  std::string printerFault;
  const bool printed = session.run(
      collection.images.size(),
      [&](size_t index) {
        return openHostVolume(collection.images[index], 0, PathChecks::UntilMounted);
      },
      [&](size_t index, const LabelOutcome& outcome) {
        const std::string& path = collection.images[index];
        if (!outcome.printed) {
          std::fprintf(stderr, "tarvin-batch: %s: %s\n", path.c_str(), outcome.status.c_str());
          status = 1;
        }
        if (catalogue) {
          const ImageFacts image = facts.next();
          catalogue->add({path, image.sha256, outcome.namesLeftOff, outcome.status}, image.volume);
        }
        progress.update(++done);
      },
      printerFault);
  progress.finish();
  if (!printed) {
    const size_t left = collection.images.size() - done;
    std::fprintf(stderr, "tarvin-batch: the printer failed: %s\n", printerFault.c_str());
    if (left > 0) {
      std::fprintf(stderr, "tarvin-batch: not labelled after it: %zu of %zu images\n", left,
                   collection.images.size());
    }
    // The catalogue still lists them all.
    for (size_t index = done; catalogue && index < collection.images.size(); ++index) {
      const ImageFacts image = facts.next();
      catalogue->add({collection.images[index], image.sha256, "", "not labelled: " + printerFault},
                     image.volume);
    }
    status = 1;
  }
  // What the target did not take is saved to a PDF of its own, which a message names.
  const PrintingEnd printing = printer->finish();
  for (const std::string& message : printing.messages)
    std::fprintf(stderr, "tarvin-batch: %s", message.c_str());
  if (printing.lost) status = 1;
  if (catalogueFile != nullptr) {
    const bool written =
        catalogue->ok() && std::fflush(catalogueFile) == 0 && std::ferror(catalogueFile) == 0;
    const bool closed = catalogueFile == stdout || std::fclose(catalogueFile) == 0;
    if (!written || !closed) {
      std::fprintf(stderr, "tarvin-batch: cannot write %s\n",
                   command.catalogue == "-" ? "standard output" : command.catalogue.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const BatchCommand command = readBatchCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (command.help) {
    const std::string_view usage = batchUsage();
    return std::fwrite(usage.data(), 1, usage.size(), stdout) == usage.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
  }
  if (!command.usageError.empty()) return usageError(command.usageError);
  return runBatch(command);
}
