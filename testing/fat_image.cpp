/*
 * Builds and inspects FAT disk images by composing shell commands for mkfs.fat and the mtools
 * programs. The constructor formats the image; the other members then change or list it, passing
 * its path with -i. Files are first made in the scratch directory and then copied in. Commands go
 * through run(), which collects failures as text instead of throwing, so a test can make several
 * calls and check once at the end.
 */
#include "fat_image.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "files.h"

namespace dostest {
namespace {

// mtools' name for `path` inside the image, quoted for sh. Here and below strings are appended
// to, not added to a literal: GCC 12 at -O3 takes that operator+ for an overlapping copy.
std::string inImage(const std::string& path) {
  // In mtools "::" stands for the image given with -i, so "SUB/A" becomes '::/SUB/A' and an empty
  // path the root directory.
  std::string name = "::/";
  name += path;
  return shellQuote(name);
}

}  // namespace

// Changes the environment of the whole test process, which the shells started later inherit. The
// sbin folders are appended only if PATH does not mention one yet, so repeated calls do not
// lengthen it.
void prepareDiskTools() {
  const char* path = std::getenv("PATH");
  std::string search = path != nullptr ? path : "/usr/bin:/bin";
  if (search.find("/sbin") == std::string::npos) search += ":/usr/sbin:/sbin";
  ::setenv("PATH", search.c_str(), 1);
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
}

// `image_` is built from `scratch_`, which works because the class declares `scratch_` first.
FatImage::FatImage(int kilobytes, const std::string& label, const std::string& options)
    : image_(scratch_ / "disk.img") {
  prepareDiskTools();
  // -C creates the image file, with the size at the end of the command in units of 1024 bytes. The
  // options are left unquoted so that "-F 32" reaches mkfs.fat as two words.
  std::string command = "mkfs.fat -C " + options;
  if (!label.empty()) command += " -n " + shellQuote(label);
  run(command + " " + shellQuote(image_) + " " + std::to_string(kilobytes));
}

void FatImage::makeDirectories(const std::vector<std::string>& paths) {
  std::string command = "mmd -i " + shellQuote(image_);
  for (const std::string& path : paths)
    command.append(" ").append(inImage(path));
  run(command);
}

void FatImage::addFile(const std::string& path, std::size_t size, const std::string& date) {
  const std::string host = scratch_ / ("file" + std::to_string(++fileCount_));
  if (!writeFile(host, std::string(size, 'x'))) failures_ += "cannot write " + host + "\n";
  // The date is set on the host file first, and -m makes mcopy carry it over into the image.
  run("touch -d " + shellQuote(date) + " " + shellQuote(host));
  run("mcopy -m -i " + shellQuote(image_) + " " + shellQuote(host) + " " + inImage(path));
}

// One mcopy takes all the names, and their order on its command line gives the order in the
// directory. A count of 2 with prefix "F" makes F0001 and F0002. The slash after a directory name
// marks the target as a directory.
void FatImage::addFiles(const std::string& directory, const std::string& prefix, int count) {
  const std::string folder = scratch_ / ("bulk" + std::to_string(++fileCount_));
  std::filesystem::create_directory(folder);
  std::string names;
  for (int i = 1; i <= count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d", prefix.c_str(), i);
    writeFile(folder + "/" + name, "x");
    names.append(" ").append(shellQuote(folder + "/" + name));
  }
  run("mcopy -i " + shellQuote(image_) + names + " " +
      inImage(directory.empty() ? "" : directory + "/"));
}

void FatImage::deleteFile(const std::string& path) {
  run("mdel -i " + shellQuote(image_) + " " + inImage(path));
}

void FatImage::setAttributes(const std::string& path, const std::string& flags) {
  // The flags stay unquoted so that several, such as "+h +s", arrive as separate words.
  run("mattrib -i " + shellQuote(image_) + " " + flags + " " + inImage(path));
}

// Takes the digits of the line that holds "bytes free" and skips the blanks that mtools puts
// between groups: "1 457 664 bytes free" gives 1457664.
std::int64_t FatImage::freeBytes() {
  const std::string text = listing();
  const std::size_t end = text.find("bytes free");
  if (end == std::string::npos) return -1;
  std::size_t start = text.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  std::string digits;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  }
  return digits.empty() ? -1 : std::stoll(digits);
}

std::string FatImage::listing(const std::string& directory) {
  return run("mdir -a -i " + shellQuote(image_) + " " + inImage(directory));
}

std::string FatImage::run(const std::string& command) {
  // The C locale keeps the tools' wording in English, which freeBytes relies on when it searches
  // the listing.
  const CommandResult result = runCommand("LC_ALL=C " + command);
  if (result.status != 0) failures_ += "failed: " + command + "\n" + result.output;
  return result.output;
}

}  // namespace dostest
