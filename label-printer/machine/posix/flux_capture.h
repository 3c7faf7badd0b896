// Captures of a diskette as a flux reader keeps them, read into its
// sectors: HFE bitcell files, SCP flux files and KryoFlux stream folders
// (a folder of trackNN.S.raw files, named by the folder or any one file of
// it). The decoding itself is the machine's core; this finds and reads the
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "captured_disk.h"

namespace tarvin {

enum class CaptureType : uint8_t { None, Hfe, Scp, KryofluxFolder };

// What the file at `path`, starting with `start`, is as a capture.
CaptureType captureTypeOf(const std::string& path, std::span<const uint8_t> start);

// The first stream file (trackNN.S.raw) of the folder at `folder`; empty
// when it holds none.
std::string kryofluxTrackIn(const std::string& folder);

// The disk the capture at `path` holds, at most `limit` bytes; `file` is
// the whole file (unused for a KryoFlux folder, whose files are read here).
// An empty answer is success; otherwise why not.
std::string readCapture(const std::string& path, CaptureType type, std::span<const uint8_t> file,
                        size_t limit, CapturedDisk& disk);

}  // namespace tarvin
