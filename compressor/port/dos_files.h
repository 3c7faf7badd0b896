// The DOS file services of the compressor's command line: open for reading, create, the
// temporary file beside the output, existence tests, replacing a file. Names are host paths.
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

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens an existing file for reading; -1 when it cannot be read (a directory cannot).
  virtual DosHandle openForRead(const std::string& path) = 0;

  // What the name stands for, following links.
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
  // the owner and permission bits of `to`, is flushed to disk, then renamed over it. On
  // failure `to` is as it was and `from` still exists. false on failure. Keeps `from`, in
  // the same step as the rename.
  virtual bool replaceWith(const std::string& from, const std::string& to) = 0;

  // The file made by createNew or createTemporary stays, even on interruption.
  virtual void keepCreatedFile() = 0;
};

}  // namespace kwendar
