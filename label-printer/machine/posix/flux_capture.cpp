/*
 * Tells which kind of capture a path is and gathers its sectors into a disk. The leading bytes
 * decide first, then the path: a folder with stream files, or one such file, which stands for its
 * whole folder. Every reader adds to one SectorGathering, whose finish() decides whether the
 * result is usable; a reader's own problem matters only when it is not.
 */
#include "flux_capture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "hfe_capture.h"
#include "kryoflux_stream.h"
#include "scp_capture.h"

namespace tarvin {

namespace {

// A stream file holds one track's revolutions: a few megabytes at most.
constexpr std::uintmax_t kLargestStream = std::uintmax_t{64} << 20;

// The length test comes first and makes the fixed positions valid: track00.0.raw is 5 + 2 + 1 + 1
// + 4 = 13 characters.
bool isStreamName(const std::string& name) {
  // trackNN.S.raw, as the board's software names them.
  return name.size() == 13 && name.starts_with("track") && std::isdigit(name[5]) != 0 &&
         std::isdigit(name[6]) != 0 && name[7] == '.' && (name[8] == '0' || name[8] == '1') &&
         name.ends_with(".raw");
}

std::vector<std::string> streamFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (isStreamName(name)) names.push_back(name);
  }
  // Directory order is unspecified. The track number has a fixed width, so sorting as text gives
  // track00.0, track00.1, track01.0, and the first name is the same at every call.
  std::sort(names.begin(), names.end());
  return names;
}

std::string readKryofluxFolder(const std::string& folder, SectorGathering& sectors) {
  const std::vector<std::string> names = streamFiles(folder);
  if (names.empty()) return "The KryoFlux folder holds no trackNN.S.raw file.";
  std::string firstProblem;
  std::vector<uint8_t> stream;
  for (const std::string& name : names) {
    const std::filesystem::path file = std::filesystem::path(folder) / name;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kLargestStream) continue;
    std::ifstream in(file, std::ios::binary);
    stream.resize(size);
    in.read(reinterpret_cast<char*>(stream.data()), static_cast<std::streamsize>(size));
    // Keeps just the bytes that were read: a file that could not be opened, or shrank after its
    // size was taken, must not leave filler in the stream.
    stream.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // A damaged track is that track's sectors lost, not the disk's.
    if (std::string problem = readKryofluxStream(stream, sectors);
        !problem.empty() && firstProblem.empty()) {
      // Later problems do not replace the first: if track03.0.raw and track05.1.raw both fail, the
      // answer is the one for track03.0.raw, and the tracks between and after are still read.
      firstProblem = problem;
    }
  }
  return firstProblem;
}

}  // namespace

CaptureType captureTypeOf(const std::string& path, std::span<const uint8_t> start) {
  if (isHfe(start)) return CaptureType::Hfe;
  if (isScp(start)) return CaptureType::Scp;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return kryofluxTrackIn(path).empty() ? CaptureType::None : CaptureType::KryofluxFolder;
  }
  return isStreamName(std::filesystem::path(path).filename().string()) ? CaptureType::KryofluxFolder
                                                                       : CaptureType::None;
}

std::string kryofluxTrackIn(const std::string& folder) {
  const std::vector<std::string> names = streamFiles(folder);
  return names.empty() ? "" : (std::filesystem::path(folder) / names.front()).string();
}

std::string readCapture(const std::string& path, CaptureType type, std::span<const uint8_t> file,
                        size_t limit, CapturedDisk& disk) {
  SectorGathering sectors;
  std::string problem;
  switch (type) {
    case CaptureType::Hfe:
      problem = readHfe(file, sectors);
      break;
    case CaptureType::Scp:
      problem = readScp(file, sectors);
      break;
    case CaptureType::KryofluxFolder: {
      std::error_code error;
      const std::string folder = std::filesystem::is_directory(path, error)
                                     ? path
                                     : std::filesystem::path(path).parent_path().string();
      // A bare name such as track00.0.raw has an empty parent path, which means the current
      // directory.
      problem = readKryofluxFolder(folder.empty() ? "." : folder, sectors);
      break;
    }
    case CaptureType::None:
      return "The file is not a capture.";
  }
  const std::string unread = sectors.finish(limit, disk);
  // Success here drops any problem a reader met, since the disk could be put together all the
  // same. Otherwise the reader's problem is preferred, as it lies nearer the cause.
  if (unread.empty()) return "";
  return problem.empty() ? unread : problem;
}

}  // namespace tarvin
