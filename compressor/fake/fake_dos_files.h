// An in-memory provider of the file services over FakeDosHandles: names map to shared files,
// and faults are injected per operation. Failures give the reasons a system would.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "dos_files.h"
#include "fake_dos_handles.h"

namespace kwendar {

// Maps names to shared File objects and opens them through dos_, so a test can inspect the bytes
// by name while or after a run writes them. The opening and creating calls look a name up, then
// return a handle, or -1 with the cause left in reason_. createNew and createTemporary also note
// the name in created; keepCreatedFile, replaceWith or removeCreatedFile then settles what becomes
// of it. The FakeDosHandles is held by reference and must outlive this object.
class FakeDosFiles final : public DosFiles {
 public:
  using File = FakeDosHandles::File;

  explicit FakeDosFiles(FakeDosHandles& dos) : dos_(dos) {}

  // Puts a file (or, with regular false, a device) under a name.
  std::shared_ptr<File> add(const std::string& name, std::string content, bool regular = true) {
    auto file = std::make_shared<File>();
    file->bytes.assign(content.begin(), content.end());
    file->regular = regular;
    // Adding a name again swaps only the map entry; handles open on the earlier File keep it alive
    // and go on using it.
    files_[name] = file;
    return file;
  }
  // Give the name without a closing slash: "tmp" is what lets "tmp/a" be created.
  void addDirectory(const std::string& name) { directories_.insert(name); }

  std::shared_ptr<File> find(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : found->second;
  }
  std::string content(const std::string& name) const {
    const auto file = find(name);
    // The marker keeps an absent file distinct from an empty one, which gives "".
    return file ? std::string(file->bytes.begin(), file->bytes.end()) : "<missing>";
  }
  std::size_t fileCount() const { return files_.size(); }

  // What replaceWith does; unless Done, it fails with that outcome.
  Replacement replacement = Replacement::Done;
  // The last file made by createNew or createTemporary, and whether the run kept it or
  // removed it.
  std::string created;
  bool kept = false;
  bool removed = false;

  DosHandle openForRead(const std::string& path) override {
    if (directories_.count(path) != 0) return failed("Is a directory");
    const auto file = find(path);
    return file ? dos_.open(file) : failed(kNoSuchFile);
  }

  NameKind probe(const std::string& path) override {
    if (directories_.count(path) != 0) {
      // Only this answer sets a reason; the others leave the previous one in place.
      reason_ = "Is a directory";
      return NameKind::Directory;
    }
    const auto file = find(path);
    if (!file) return NameKind::Missing;
    return file->regular ? NameKind::File : NameKind::Stream;
  }

  std::string replacementTarget(const std::string& path) override { return path; }

  DosHandle createNew(const std::string& path) override {
    if (find(path) || directories_.count(path) != 0) return failed("File exists");
    if (!directoryExists(path)) return failed(kNoSuchFile);
    noteCreated(path);
    return dos_.open(add(path, ""));
  }

  DosHandle createOrTruncate(const std::string& path) override {
    if (const auto file = find(path)) {
      // The same File is reused, so pointers a test holds see the new content; a device keeps its
      // bytes. created is left alone, so removeCreatedFile won't take an overwritten file away.
      if (file->regular) file->bytes.clear();
      return dos_.open(file);
    }
    if (!directoryExists(path)) return failed(kNoSuchFile);
    return dos_.open(add(path, ""));
  }

  DosHandle createTemporary(const std::string& directory, const std::string& preferredName,
                            const std::string& prefix, std::string& createdName) override {
    // A directory comes with its closing slash, which is cut off for the lookup: "tmp/" is sought
    // as "tmp". An empty one skips the check.
    if (!directory.empty() && directories_.count(directory.substr(0, directory.size() - 1)) == 0)
      return failed(kNoSuchFile);
    createdName = preferredName;
    // With prefix "KW", a taken preferred name leads to KW1.TMP, then KW2.TMP, until a name is
    // free.
    for (int n = 1; find(directory + createdName); ++n) {
      createdName = prefix + std::to_string(n) + ".TMP";
    }
    noteCreated(directory + createdName);
    return dos_.open(add(created, ""));
  }

  Replacement replaceWith(const std::string& from, const std::string& to) override {
    // Both names stay as they were and kept stays false, so the created file can still be removed.
    if (replacement == Replacement::NotWritten) {
      reason_ = FakeDosHandles::kWriteFailure;
      return replacement;
    }
    if (replacement == Replacement::NotRenamed || !find(from)) {
      reason_ = "Permission denied";
      return Replacement::NotRenamed;
    }
    // Moves the File itself, stamp included. Handles open on the replaced target still reach its
    // old bytes.
    files_[to] = files_[from];
    files_.erase(from);
    kept = true;
    return Replacement::Done;
  }

  void keepCreatedFile() override { kept = true; }

  void removeCreatedFile() override {
    // Does nothing once the file is kept or removed, so repeated calls have no further effect.
    if (created.empty() || kept || removed) return;
    files_.erase(created);
    removed = true;
  }

  std::string failureReason() override { return reason_; }

 private:
  static constexpr const char* kNoSuchFile = "No such file or directory";

  void noteCreated(const std::string& path) {
    // A new creation starts undecided, and the file noted before it can no longer be removed
    // through here.
    created = path;
    kept = removed = false;
  }
  DosHandle failed(const char* reason) {
    reason_ = reason;
    return -1;
  }

  bool directoryExists(const std::string& path) const {
    // Only the directory just above the name counts: "a/b/c" needs "a/b" to have been added, and
    // "a" alone won't do. A name without a slash needs none.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || directories_.count(path.substr(0, slash)) != 0;
  }

  FakeDosHandles& dos_;
  std::map<std::string, std::shared_ptr<File>> files_;
  std::set<std::string> directories_;
  std::string reason_;
};

}  // namespace kwendar
