// The DOS file services of the compressor's command line: open for reading, create, the
// temporary file beside the output, existence tests, replacing a file, removing the file a
// failed run made. Names are host paths.
// The real provider works on POSIX paths and gives file descriptors as handles; a file that
// createNew or createTemporary made is deleted if the program is interrupted before it is
// put in its place or kept.
#pragma once

#include <string>

#include "dos_handles.h"

namespace kwendar {

enum class NameKind {
  Missing,    // no file of that name
  Stream,     // a character device or a named pipe: written to directly, never replaced
  Directory,  // a directory: no file can be written under its name
  File,       // anything else that exists (a file, a link, however unreadable)
};

enum class Replacement {
  Done,        // the new file is in place
  NotWritten,  // its bytes could not be put on the disk (a write error found by the flush)
  NotRenamed,  // it could not take the old file's place
};

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens an existing file for reading; -1 when it cannot be read (a directory cannot).
  virtual DosHandle openForRead(const std::string& path) = 0;

  // What the name stands for, following links. For a Directory, failureReason() then says
  // why no file can be written under the name.
  virtual NameKind probe(const std::string& path) = 0;

  // Creates a new file for writing, failing when the name exists, even as a dangling link.
  // It is deleted on interruption until kept.
  virtual DosHandle createNew(const std::string& path) = 0;

  // Opens for writing, creating or emptying a file of that name; for devices and pipes.
  virtual DosHandle createOrTruncate(const std::string& path) = 0;

  // The file that a replacement of `path` puts a new file in place of: where a symbolic link
  // leads, else `path` itself.
  virtual std::string replacementTarget(const std::string& path) = 0;

  // Creates a new file in `directory` ("" is the current one; else it ends with "/"): under
  // `preferredName` when free, else under another free name beginning with `prefix`. Never
  // follows a link and never reuses an existing file. Gives the handle and sets `createdName`
  // to the name within the directory, or gives -1. It is deleted on interruption until kept.
  virtual DosHandle createTemporary(const std::string& directory, const std::string& preferredName,
                                    const std::string& prefix, std::string& createdName) = 0;

  // Puts the finished file `from` in the place of the existing `to` in one step: `from` takes
  // the owner and permission bits of `to`, is flushed to disk, then renamed over it. Unless
  // Done, `to` is as it was and `from` still exists. Keeps `from`, in the same step as the
  // rename.
  virtual Replacement replaceWith(const std::string& from, const std::string& to) = 0;

  // The file made by createNew or createTemporary stays, even on interruption.
  virtual void keepCreatedFile() = 0;

  // Deletes the file made by createNew or createTemporary, unless it was kept or put in
  // place; never a file of that name that this run did not make.
  virtual void removeCreatedFile() = 0;

  // The system's reason, in its own words, for the latest call above that failed; empty
  // when the system gave none.
  virtual std::string failureReason() = 0;
};

}  // namespace kwendar
