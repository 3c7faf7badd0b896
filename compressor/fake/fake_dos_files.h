// An in-memory provider of the file services over FakeDosHandles: names map to shared files,
// and faults are injected per operation.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "dos_files.h"
#include "fake_dos_handles.h"

namespace kwendar {

class FakeDosFiles final : public DosFiles {
 public:
  using File = FakeDosHandles::File;

  explicit FakeDosFiles(FakeDosHandles& dos) : dos_(dos) {}

  // Puts a file (or, with regular false, a device) under a name.
  std::shared_ptr<File> add(const std::string& name, std::string content, bool regular = true) {
    auto file = std::make_shared<File>();
    file->bytes.assign(content.begin(), content.end());
    file->regular = regular;
    files_[name] = file;
    return file;
  }
  void addDirectory(const std::string& name) { directories_.insert(name); }

  std::shared_ptr<File> find(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : found->second;
  }
  std::string content(const std::string& name) const {
    const auto file = find(name);
    return file ? std::string(file->bytes.begin(), file->bytes.end()) : "<missing>";
  }
  std::size_t fileCount() const { return files_.size(); }

  bool failReplace = false;
  // The last file made by createNew or createTemporary, and whether the run kept it.
  std::string created;
  bool kept = false;

  DosHandle openForRead(const std::string& path) override {
    const auto file = find(path);
    return file ? dos_.open(file) : -1;
  }

  NameKind probe(const std::string& path) override {
    if (directories_.count(path) != 0) return NameKind::Directory;
    const auto file = find(path);
    if (!file) return NameKind::Missing;
    return file->regular ? NameKind::File : NameKind::Stream;
  }

  std::string replacementTarget(const std::string& path) override { return path; }

  DosHandle createNew(const std::string& path) override {
    if (find(path) || directories_.count(path) != 0 || !directoryExists(path)) return -1;
    created = path;
    return dos_.open(add(path, ""));
  }

  DosHandle createOrTruncate(const std::string& path) override {
    if (const auto file = find(path)) {
      if (file->regular) file->bytes.clear();
      return dos_.open(file);
    }
    if (!directoryExists(path)) return -1;
    return dos_.open(add(path, ""));
  }

  DosHandle createTemporary(const std::string& directory, const std::string& preferredName,
                            const std::string& prefix, std::string& createdName) override {
    if (!directory.empty() && directories_.count(directory.substr(0, directory.size() - 1)) == 0)
      return -1;
    createdName = preferredName;
    for (int n = 1; find(directory + createdName); ++n) {
      createdName = prefix + std::to_string(n) + ".TMP";
    }
    created = directory + createdName;
    return dos_.open(add(created, ""));
  }

  bool replaceWith(const std::string& from, const std::string& to) override {
    if (failReplace || !find(from)) return false;
    files_[to] = files_[from];
    files_.erase(from);
    kept = true;
    return true;
  }

  void keepCreatedFile() override { kept = true; }

 private:
  bool directoryExists(const std::string& path) const {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || directories_.count(path.substr(0, slash)) != 0;
  }

  FakeDosHandles& dos_;
  std::map<std::string, std::shared_ptr<File>> files_;
  std::set<std::string> directories_;
};

}  // namespace kwendar
