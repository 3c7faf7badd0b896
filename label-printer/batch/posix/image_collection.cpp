/*
 * Turns the names given into one flat list of image paths, keeping their order. collectImages
 * hands each plain folder to search, which appends to the same Collection and calls itself for
 * subfolders; other names go in unchecked. A folder that fails adds a problem line and the rest
 * goes on.
 */
#include "image_collection.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "flux_capture.h"

namespace tarvin::batch {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 17> kImageEndings = {
    ".img", ".ima", ".imz", ".dsk", ".vfd", ".flp", ".imd", ".td0", ".cqm",
    ".jv3", ".cfi", ".hfe", ".scp", ".gz",  ".zip", ".vhd", ".edsk"};

bool isCapture(const std::string& folder) {
  return !kryofluxTrackIn(folder).empty();
}

void search(const fs::path& folder, bool recursive, Collection& collection) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    collection.problems.push_back("cannot search " + folder.string() + ": " + error.message());
    return;
  }
  std::vector<fs::directory_entry> found;
  for (auto it = fs::begin(entries); it != fs::end(entries); it.increment(error)) {
    found.push_back(*it);
  }
  // A failed increment also ends the loop, as it sets the iterator to the end; the entries read
  // before it are still used below.
  if (error) {
    collection.problems.push_back("cannot search " + folder.string() + ": " + error.message());
  }
  // The file system gives entries in no set order. Names compare by bytes, so "B.img" comes before
  // "a.img".
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& entry : found) {
    const std::string path = entry.path().string();
    std::error_code ignored;
    // This test follows links, so a linked capture folder still counts as an image. A folder named
    // "old.img" never reaches the test of endings.
    if (entry.is_directory(ignored)) {
      // A capture folder is one disk; symbolic links to folders are not followed, so that a
      // loop of them cannot hold the search up.
      if (isCapture(path)) {
        collection.images.push_back(path);
      } else if (recursive && !entry.is_symlink(ignored)) {
        search(entry.path(), recursive, collection);
      }
    } else if (looksLikeImage(entry.path().filename().string())) {
      collection.images.push_back(path);
    }
  }
}

}  // namespace

bool looksLikeImage(const std::string& name) {
  // The endings are in lower case, so "DISK.IMG" has to be lowered to match ".img".
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(kImageEndings.begin(), kImageEndings.end(),
                     [&](std::string_view ending) { return lower.ends_with(ending); });
}

Collection collectImages(const std::vector<std::string>& inputs, bool recursive) {
  Collection collection;
  for (const std::string& input : inputs) {
    std::error_code error;
    // A path given twice, or given and also found in a folder, is listed twice.
    if (fs::is_directory(input, error) && !isCapture(input)) {
      search(input, recursive, collection);
    } else {
      // Anything else is the user's image: one that is missing or no image is told as tarvin
      // tells it.
      collection.images.push_back(input);
    }
  }
  return collection;
}

}  // namespace tarvin::batch
