// FAT images for the tests, made by mkfs.fat and filled with mtools.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarvin::test {

// A scratch directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = ::testing::TempDir() + "tarvinXXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class FatImage {
 public:
  // A freshly formatted image of `kilobytes`, with a label entry unless
  // `label` is empty.
  FatImage(int kilobytes, const std::string& label) : image_(scratch_.path() + "/disk.img") {
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::string labelOption = label.empty() ? "" : " -n '" + label + "'";
    run("mkfs.fat -C" + labelOption + " " + image_ + " " + std::to_string(kilobytes));
  }

  const std::string& path() const { return image_; }

  // `path` in the image, with slashes: "SUB/DEEP".
  void makeDirectory(const std::string& path) { makeDirectories({path}); }

  // Several directories in one go, parents first.
  void makeDirectories(const std::vector<std::string>& paths) {
    std::string command = "mmd -i " + image_;
    for (const std::string& path : paths)
      command += " ::/" + path;
    run(command);
  }

  // A file of `size` bytes dated `date` ("1987-03-15 12:00").
  void addFile(const std::string& path, size_t size, const std::string& date = "1987-03-15 12:00") {
    std::string host = hostFile(size, date);
    run("mcopy -m -i " + image_ + " " + host + " ::/" + path);
  }

  // `count` one-byte files <prefix>0001 ... in `directory`, in that order.
  void addFiles(const std::string& directory, const std::string& prefix, int count) {
    std::string folder = scratch_.path() + "/bulk" + std::to_string(++bulkCount_);
    std::filesystem::create_directory(folder);
    std::string names;
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%04d", prefix.c_str(), i);
      std::ofstream(folder + "/" + name) << 'x';
      names += " " + folder + "/" + name;
    }
    run("mcopy -i " + image_ + names + " ::/" + (directory.empty() ? "" : directory + "/"));
  }

  // mattrib flags such as "+h" or "+s".
  void setAttributes(const std::string& path, const std::string& flags) {
    run("mattrib -i " + image_ + " " + flags + " ::/" + path);
  }

  // Free bytes as mtools counts them.
  int64_t freeBytes() {
    std::string listing = scratch_.path() + "/listing";
    std::string command = "mdir -i " + image_ + " ::/ > " + listing + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("bytes free") == std::string::npos) continue;
      std::string digits;
      for (char c : line) {
        if (c >= '0' && c <= '9') digits += c;
      }
      return std::stoll(digits);
    }
    ADD_FAILURE() << "no free space in the listing";
    return -1;
  }

 private:
  std::string hostFile(size_t size, const std::string& date) {
    std::string host = scratch_.path() + "/file" + std::to_string(++fileCount_);
    std::ofstream(host) << std::string(size, 'x');
    run("touch -d '" + date + "' " + host);
    return host;
  }

  void run(const std::string& command) {
    int status = std::system((command + " > /dev/null 2>&1").c_str());
    if (status != 0) ADD_FAILURE() << "failed: " << command;
  }

  ScratchDirectory scratch_;
  std::string image_;
  int fileCount_ = 0;
  int bulkCount_ = 0;
};

}  // namespace tarvin::test
