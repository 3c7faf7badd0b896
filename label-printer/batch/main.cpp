// tarvin-batch: a diskette label for every disk image of a collection, as tarvin prints it for
// the image in drive A:, and a catalogue of what each holds.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch_command.h"
#include "batch_session.h"
#include "catalogue.h"
#include "file_digest.h"
#include "host_clock.h"
#include "host_volume.h"
#include "image_collection.h"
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

// The digest of a regular file or device; a capture folder has none.
std::string digestOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return "";
  std::string ignored;
  return sha256OfFile(path, ignored);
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
    std::string error;
    if (!chooseSheet(command.sheet, command.start, "--sheet", "--start", sheet, error)) {
      return usageError(error);
    }
    if (!drawsLabels(target)) {
      return usageError("--sheet places labels for a .pdf, .png or cups: target, not for " +
                        target);
    }
  }

  int status = 0;
  const Collection collection = collectImages(command.inputs, command.recursive);
  for (const std::string& problem : collection.problems) {
    std::fprintf(stderr, "tarvin-batch: %s\n", problem.c_str());
    status = 1;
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
  if (catalogueFile != nullptr) catalogue.emplace(catalogueFile, command.files);

  std::unique_ptr<HostPrinter> printer = openPrinterTarget(target, std::move(sheet), look);
  HostClock clock;
  BatchSession session(*printer, clock, command.format, command.heading);
  ProgressLine progress(collection.images.size());
  size_t done = 0;
  std::string printerFault;
  const bool printed = session.run(
      collection.images.size(),
      [&](size_t index) { return openHostVolume(collection.images[index]); },
      [&](size_t index, Volume& volume, const LabelOutcome& outcome) {
        const std::string& path = collection.images[index];
        if (!outcome.printed) {
          std::fprintf(stderr, "tarvin-batch: %s: %s\n", path.c_str(), outcome.status.c_str());
          status = 1;
        }
        if (catalogue) {
          catalogue->add({path, digestOf(path), outcome.namesLeftOff, outcome.status}, volume);
        }
        progress.update(++done);
      },
      printerFault);
  progress.finish();
  if (!printed) {
    std::fprintf(stderr, "tarvin-batch: the printer failed: %s\n", printerFault.c_str());
    std::fprintf(stderr, "tarvin-batch: %zu of %zu images were not labelled\n",
                 collection.images.size() - done, collection.images.size());
    status = 1;
  }
  printer->close();
  if (!printer->failureReport().empty()) {
    std::fprintf(stderr, "tarvin-batch: %s", printer->failureReport().c_str());
    status = 1;
  }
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
