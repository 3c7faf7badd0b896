#include "lost_labels.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "label_sheet.h"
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
    const std::string path =
        folder + "/" + kName + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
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
                           const render::RenderOptions& options, std::string& error) {
  std::vector<std::string> folders;
  if (char* here = ::getcwd(nullptr, 0); here != nullptr) {
    folders.emplace_back(here);
    std::free(here);
  }
  const char* temporary = std::getenv("TMPDIR");
  folders.emplace_back(temporary != nullptr && *temporary == '/' ? temporary : "/tmp");
  error = "no folder could take the file";
  for (const std::string& folder : folders) {
    if (::access(folder.c_str(), W_OK) != 0) continue;
    const std::string path = reserveName(folder);
    if (path.empty()) continue;
    if (drawInto(labels, sheet, firstCell, options, path, error)) return path;
    ::unlink(path.c_str());
  }
  return "";
}

}  // namespace tarvin
