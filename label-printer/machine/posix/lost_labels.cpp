/*
 * Puts labels that could not be printed into a new PDF and returns a sentence for the user with
 * its path, or with the reason none was written. saveLostLabels tries the current folder, then a
 * temporary one. In each, reserveName claims a name by creating an empty file, and drawInto then
 * writes to that path. The first success ends the search; a failed file is removed before the next
 * folder.
 */
#include "lost_labels.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "discarded_write_signals.h"
#include "label_sheet.h"
#include "postponed_outside_signals.h"
#include "render_file.h"
#include "sheet_encoding.h"

namespace tarvin {
namespace {

constexpr const char* kName = "tarvin-unprinted";
// Names tried in one folder before the next is taken.
constexpr int kNamesTried = 1000;

// A new empty file in `folder` that no earlier run made, its path; empty when none can be
// made there.
std::string reserveName(const std::string& folder) {
  for (int n = 1; n <= kNamesTried; ++n) {
    std::string path = folder + "/" + kName;
    // The first try has no number, so a second file is tarvin-unprinted-2.pdf.
    if (n > 1) {
      path += '-';
      path += std::to_string(n);
    }
    path += ".pdf";
    // O_EXCL checks and creates in one step, so two runs at once cannot claim the same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; any other error gives up this folder.
    if (errno != EEXIST) return "";
  }
  return "";
}

bool drawInto(std::span<const render::Page> labels, const std::optional<SheetChoice>& sheet,
              size_t firstCell, const render::RenderOptions& options, const std::string& path,
              std::string& error) {
  if (!sheet) return render::writePages(labels, path, options, error);
  const render::SheetPlan plan =
      render::planSheets(sheet->stock, render::labelSizesOf(labels, options), firstCell, true);
  if (!plan.error.empty()) {
    error = "cannot write " + path + ": " + plan.error;
    return false;
  }
  return render::writeSheets(labels, sheet->stock, plan, path, options, error);
}

}  // namespace

std::string saveLostLabels(std::span<const render::Page> labels,
                           const std::optional<SheetChoice>& sheet, size_t firstCell,
                           const render::RenderOptions& options) {
  const bool one = labels.size() == 1;
  const std::string what =
      (one ? "the label" : "the " + std::to_string(labels.size()) + " labels") + " not printed ";
  std::vector<std::string> folders;
  // getcwd allocates the path, hence the free; on null only the temporary folder is left.
  if (char* here = ::getcwd(nullptr, 0); here != nullptr) {
    folders.emplace_back(here);
    std::free(here);
  }
  const char* temporary = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR gives way to /tmp.
  folders.emplace_back(temporary != nullptr && *temporary == '/' ? temporary : "/tmp");
  // Stays the reason unless a drawInto fails and replaces it.
  std::string error = "no folder could take the file";
  for (const std::string& folder : folders) {
    if (::access(folder.c_str(), W_OK) != 0) continue;
    const std::string path = reserveName(folder);
    if (path.empty()) continue;
    bool written;
    {
      // As the printer's own files: a signal or the file-size limit does not stop it halfway.
      PostponedOutsideSignals postponed;
      DiscardedWriteSignals discarded;
      written = drawInto(labels, sheet, firstCell, options, path, error);
    }
    if (written) return what + (one ? "is" : "are") + " saved in " + path + "\n";
    ::unlink(path.c_str());
  }
  return what + "could not be saved either: " + error + "\n";
}

}  // namespace tarvin
