#include "volume_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace tarvin::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvin-volumes-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void prepareDiskTools() {
  const char* path = std::getenv("PATH");
  std::string withSbin =
      std::string("/usr/sbin:/sbin:") + (path != nullptr ? path : "/usr/bin:/bin");
  ::setenv("PATH", withSbin.c_str(), 1);
  ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
  ::setenv("LC_ALL", "C", 1);
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
}

std::string runCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run: " << command;
    return output;
  }
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "command failed: " << command << "\n" << output;
  }
  return output;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void patchFile(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) ADD_FAILURE() << "cannot patch " << path;
}

std::array<char, 11> dosName(const std::string& padded) {
  std::array<char, 11> name;
  name.fill(' ');
  padded.copy(name.data(), name.size());
  return name;
}

std::string nameText(const std::array<char, 11>& name) {
  return std::string(name.begin(), name.end());
}

VolumeWalk walkVolume(Volume& volume) {
  VolumeWalk walk;
  walk.fault = volume.readLabel(walk.label, walk.hasLabel);
  if (walk.fault != DiskFault::None) return walk;
  walk.fault = volume.readSpace(walk.space);
  if (walk.fault != DiskFault::None) return walk;

  std::function<bool(std::vector<std::array<char, 11>>&, const std::string&)> visit =
      [&](std::vector<std::array<char, 11>>& path, const std::string& text) {
        if (path.size() > 16) {
          walk.tooDeep = true;
          return false;
        }
        DirectoryId id = 0;
        bool found = false;
        walk.fault = volume.openDirectory(path, id, found);
        if (walk.fault != DiskFault::None) return false;
        if (!found) {
          ADD_FAILURE() << "listed directory not found: " << text;
          return false;
        }
        walk.directories.push_back({text.empty() ? "/" : text, {}});
        const size_t mine = walk.directories.size() - 1;
        DirectoryEntry entry;
        for (uint32_t index = 0;; ++index) {
          DiskFault fault = DiskFault::None;
          EntryRead read = volume.readEntry(id, index, entry, fault);
          if (read == EntryRead::End) break;
          if (read == EntryRead::Fault) {
            walk.fault = fault;
            return false;
          }
          walk.directories[mine].entries.push_back(entry);
          if ((entry.attributes & kAttrDirectory) == 0 ||
              (entry.attributes & kAttrVolumeLabel) != 0 || entry.name[0] == '.') {
            continue;
          }
          std::string name = nameText(entry.name);
          path.push_back(entry.name);
          const bool carryOn =
              visit(path, text + "/" + name.substr(0, name.find_last_not_of(' ') + 1));
          path.pop_back();
          if (!carryOn) return false;
        }
        return true;
      };
  std::vector<std::array<char, 11>> root;
  visit(root, "");
  return walk;
}

std::string describe(const VolumeWalk& walk) {
  std::ostringstream out;
  out << "fault " << static_cast<int>(walk.fault) << (walk.tooDeep ? " too deep" : "") << "\n";
  out << "label " << (walk.hasLabel ? "[" + nameText(walk.label) + "]" : "none") << "\n";
  out << "space " << walk.space.bytesPerSector << "x" << walk.space.sectorsPerCluster << " "
      << walk.space.freeClusters << "/" << walk.space.totalClusters << "\n";
  for (const ListedDirectory& directory : walk.directories) {
    out << directory.path << "\n";
    for (const DirectoryEntry& entry : directory.entries) {
      out << "  [" << nameText(entry.name) << "] " << std::hex << int{entry.attributes} << " "
          << entry.date << " " << entry.time << std::dec << " " << entry.size << "\n";
    }
  }
  return out.str();
}

}  // namespace tarvin::testing
