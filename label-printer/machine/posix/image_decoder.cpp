#include "image_decoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "archive_image.h"
#include "compressed_image.h"
#include "flux_capture.h"
#include "size_words.h"

// Sanitizers reserve far more address space than any limit would allow.
#if defined(__SANITIZE_ADDRESS__)
#define TARVIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TARVIN_SANITIZED 1
#endif
#endif

namespace tarvin {

namespace {

#ifdef TARVIN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kNotDecoded = "The image could not be decoded.";
constexpr int kChildRefused = 3;
// Decoding a diskette takes milliseconds, a flux capture or the largest gzip
// image a second or two of processor time: a child that needs more is
// stuck. On a busy machine that second can take many more on the clock.
// Sanitized code runs many times slower.
constexpr auto kLongestDecoding = std::chrono::seconds(kSanitized ? 240 : 30);
constexpr rlim_t kChildSeconds = kSanitized ? 60 : 8;
// The address space the child may take for decoding, beyond what it inherits.
constexpr rlim_t kChildAddressSpace = rlim_t{1} << 30;
// What the child sends before the sectors: their count in bytes, the size
// of one and how many are bad; after them, each bad one.
constexpr size_t kHeaderBytes = 16;
constexpr size_t kBadSectorBytes = 12;
// The most the child may send: every sector of the largest image, and
// every one of them bad.
constexpr size_t kMostSentBytes =
    kHeaderBytes + kMostDecodedBytes + kMostDecodedBytes / 128 * kBadSectorBytes;

void putNumber(std::vector<uint8_t>& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t number(std::span<const uint8_t> in, size_t at, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i)
    value |= uint64_t{in[at + i]} << (8 * i);
  return value;
}

bool startsWith(std::span<const uint8_t> start, std::string_view magic, size_t at = 0) {
  return start.size() >= at + magic.size() &&
         std::memcmp(start.data() + at, magic.data(), magic.size()) == 0;
}

// Emulator containers, by the magic numbers of their published formats.
const char* containerOf(std::span<const uint8_t> start) {
  using namespace std::string_view_literals;
  // qcow's version follows its magic, big-endian: 2 and 3 are qcow2.
  if (startsWith(start, "QFI\xFB"sv)) return start.size() > 7 && start[7] >= 2 ? "qcow2" : "qcow";
  if (startsWith(start, "KDMV"sv) || startsWith(start, "# Disk DescriptorFile"sv)) return "VMDK";
  // This magic lies at offset 64, so `start` must hold at least 68 bytes to match.
  if (startsWith(start, "\x7F\x10\xDA\xBE"sv, 0x40)) return "VDI";
  // A dynamic VHD starts with a copy of its footer; a fixed one is raw
  // sectors with the footer after them and is read as it is.
  if (startsWith(start, "conectix"sv)) return "VHD";
  return nullptr;
}

std::string readWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return kNotDecoded;
  bytes.clear();
  // A flux capture runs to tens of megabytes: room for all of it at once.
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
    bytes.reserve(std::min<size_t>(static_cast<size_t>(status.st_size), kMostDecodedBytes));
  }
  uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || bytes.size() + static_cast<size_t>(got) > kMostDecodedBytes) {
      ::close(descriptor);
      if (got < 0) return kNotDecoded;
      return got == 0 ? "" : "The image is larger than " + sizeInWords(kMostDecodedBytes) + ".";
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

// `bytes` in a file of their own for libdsk, which reads files only: one in
// memory, named by its descriptor.
std::string readArchiveBytes(const std::vector<uint8_t>& bytes, const char* type,
                             std::vector<uint8_t>& sectors) {
  const int descriptor = ::memfd_create("tarvin-image", MFD_CLOEXEC);
  if (descriptor < 0) return kNotDecoded;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // Leaves `done` short, so the decoder is skipped and kNotDecoded stands.
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  std::string problem = kNotDecoded;
  // The descriptor must stay open until readArchive returns, since the path leads through it. That
  // path has no extension to go by, so the type is settled by the caller.
  if (done == bytes.size()) {
    problem = readArchive("/proc/self/fd/" + std::to_string(descriptor), type, kMostDecodedBytes,
                          sectors);
  }
  ::close(descriptor);
  return problem;
}

std::string decodeCapture(const std::string& path, CaptureType type, std::span<const uint8_t> file,
                          DecodedImage& image) {
  CapturedDisk disk;
  std::string problem = readCapture(path, type, file, kMostDecodedBytes, disk);
  image.bytes = std::move(disk.bytes);
  image.sectorSize = disk.sectorSize;
  image.bad = std::move(disk.bad);
  return problem;
}

bool writeAll(int descriptor, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t put = ::write(descriptor, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// The address space the child inherited from its parent: a parent with threads hands on their
// stacks and heaps, which the decoding's budget must not have to share.
rlim_t inheritedAddressSpace() {
  const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  char text[32] = {};
  const ssize_t got = ::read(file, text, sizeof text - 1);
  ::close(file);
  rlim_t pages = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
    pages = pages * 10 + static_cast<rlim_t>(text[i] - '0');
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

[[noreturn]] void decodeInChild(const std::string& path, const std::string& name, int output) {
  // The program's handlers restore the terminal before it ends: a crash of
  // this child must end the child alone, and its CPU limit must reach it.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP) ::sigaction(number, &fallback, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!kSanitized) {
    const rlim_t limit = inheritedAddressSpace() + kChildAddressSpace;
    const rlimit memory{limit, limit};
    ::setrlimit(RLIMIT_AS, &memory);
  }
  const rlimit time{kChildSeconds, kChildSeconds};
  ::setrlimit(RLIMIT_CPU, &time);
  DecodedImage image;
  const std::string problem = decodeImage(path, name, image);
  if (!problem.empty()) {
    writeAll(output, problem.data(), problem.size());
    ::_exit(kChildRefused);
  }
  std::vector<uint8_t> header;
  putNumber(header, image.bytes.size(), 8);
  putNumber(header, image.sectorSize, 4);
  putNumber(header, image.bad.size(), 4);
  std::vector<uint8_t> bad;
  for (const BadSector& sector : image.bad) {
    putNumber(bad, sector.offset, 8);
    bad.insert(bad.end(),
               {sector.cylinder, sector.head, sector.sector, static_cast<uint8_t>(sector.fault)});
  }
  const bool sent = writeAll(output, header.data(), header.size()) &&
                    writeAll(output, image.bytes.data(), image.bytes.size()) &&
                    writeAll(output, bad.data(), bad.size());
  ::_exit(sent ? 0 : 1);
}

// The child's answer as a disk; false when it does not add up.
bool receive(std::span<const uint8_t> sent, DecodedImage& image) {
  if (sent.size() < kHeaderBytes) return false;
  const uint64_t size = number(sent, 0, 8);
  const uint64_t badCount = number(sent, 12, 4);
  if (size > sent.size() - kHeaderBytes ||
      badCount * kBadSectorBytes != sent.size() - kHeaderBytes - size) {
    return false;
  }
  image.sectorSize = static_cast<uint32_t>(number(sent, 8, 4));
  const auto bytes = sent.subspan(kHeaderBytes, size);
  image.bytes.assign(bytes.begin(), bytes.end());
  image.bad.clear();
  for (size_t at = kHeaderBytes + size; at < sent.size(); at += kBadSectorBytes) {
    image.bad.push_back(BadSector{number(sent, at, 8), sent[at + 8], sent[at + 9], sent[at + 10],
                                  static_cast<DiskFault>(sent[at + 11])});
  }
  return true;
}

}  // namespace

ImageKind imageKindOf(const std::string& path, std::span<const uint8_t> start,
                      std::string& refusal) {
  if (const char* container = containerOf(start)) {
    refusal = std::string("A ") + container + " image: qemu-img convert -O raw";
    return ImageKind::Refused;
  }
  if (isGzip(start) || isZip(start) || archiveTypeOf(start, path) != nullptr ||
      captureTypeOf(path, start) != CaptureType::None) {
    return ImageKind::Decoded;
  }
  return ImageKind::Raw;
}

std::string imageFormatOf(const std::string& path, std::span<const uint8_t> start) {
  if (const char* container = containerOf(start)) return container;
  if (isGzip(start)) return "gzip";
  if (isZip(start)) return "zip";
  switch (captureTypeOf(path, start)) {
    case CaptureType::Hfe:
      return "HFE";
    case CaptureType::Scp:
      return "SCP";
    case CaptureType::KryofluxFolder:
      return "KryoFlux stream";
    case CaptureType::None:
      break;
  }
  const char* type = archiveTypeOf(start, path);
  if (type == nullptr) return "raw";
  const std::string_view libdskType(type);
  for (const auto& [name, shown] :
       {std::pair{"imd", "ImageDisk"}, std::pair{"tele", "Teledisk"}, std::pair{"copyqm", "CopyQM"},
        std::pair{"dsk", "CPC DSK"}, std::pair{"edsk", "CPC EDSK"}, std::pair{"jv3", "JV3"},
        std::pair{"cfi", "CFI"}}) {
    if (libdskType == name) return shown;
  }
  return type;
}

std::string decodeImage(const std::string& path, const std::string& name, DecodedImage& image) {
  image = DecodedImage{};
  std::vector<uint8_t>& sectors = image.bytes;
  std::vector<uint8_t> file;
  // A KryoFlux capture is a folder of files: it is read as one.
  if (captureTypeOf(path, {}) == CaptureType::KryofluxFolder) {
    return decodeCapture(path, CaptureType::KryofluxFolder, {}, image);
  }
  if (std::string problem = readWhole(path, file); !problem.empty()) return problem;
  if (const CaptureType capture = captureTypeOf(path, file); capture != CaptureType::None) {
    return decodeCapture(path, capture, file, image);
  }
  std::string innerName = name;
  bool unpacked = false;
  if (isGzip(file)) {
    if (std::string problem = gunzip(file, kMostDecodedBytes, sectors); !problem.empty()) {
      return problem;
    }
    if (innerName.ends_with(".gz")) innerName.resize(innerName.size() - 3);
    unpacked = true;
  } else if (isZip(file)) {
    if (std::string problem = unzipImage(file, kMostDecodedBytes, sectors, innerName);
        !problem.empty()) {
      return problem;
    }
    unpacked = true;
  }
  if (unpacked) file.swap(sectors);
  const char* type = archiveTypeOf(file, innerName);
  if (type == nullptr) {
    sectors.swap(file);
    return "";
  }
  return unpacked ? readArchiveBytes(file, type, sectors)
                  : readArchive(path, type, kMostDecodedBytes, sectors);
}

bool decodedApart(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) return !kryofluxTrackIn(path).empty();
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  std::array<uint8_t, 512> start{};
  const ssize_t got = ::pread(file, start.data(), start.size(), 0);
  ::close(file);
  std::string refusal;
  return got > 0 && imageKindOf(path, std::span(start.data(), static_cast<size_t>(got)), refusal) ==
                        ImageKind::Decoded;
}

DiskFault decodeImageApart(const std::string& path, const std::string& name, DecodedImage& image,
                           std::string& reason) {
  image = DecodedImage{};
  std::vector<uint8_t> sent;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return DiskFault::GeneralFailure;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return DiskFault::GeneralFailure;
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    decodeInChild(path, name, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  const auto deadline = std::chrono::steady_clock::now() + kLongestDecoding;
  bool overrun = false;
  uint8_t chunk[64 * 1024];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      overrun = true;
      break;
    }
    const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (sent.size() + static_cast<size_t>(got) > kMostSentBytes) {
      overrun = true;
      break;
    }
    sent.insert(sent.end(), chunk, chunk + got);
  }
  ::close(pipeEnds[0]);
  if (overrun) ::kill(child, SIGKILL);
  int status = 0;
  pid_t ended;
  do {
    ended = ::waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  const bool finished = !overrun && ended == child && WIFEXITED(status);
  if (finished && WEXITSTATUS(status) == 0 && receive(sent, image)) return DiskFault::None;
  reason = finished && WEXITSTATUS(status) == kChildRefused ? std::string(sent.begin(), sent.end())
                                                            : kNotDecoded;
  image = DecodedImage{};
  return DiskFault::UnknownMedium;
}

DiskFault DecodedImage::read(uint64_t offset, std::span<uint8_t> out) const {
  lastBad_.reset();
  if (offset > bytes.size() || out.size() > bytes.size() - offset) return DiskFault::DataError;
  // The first bad sector that ends after `offset` is the only one that may
  // lie in the read.
  const auto first = std::partition_point(bad.begin(), bad.end(), [&](const BadSector& sector) {
    return sector.offset + sectorSize <= offset;
  });
  if (first != bad.end() && first->offset < offset + out.size()) {
    lastBad_ = *first;
    return first->fault;
  }
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return DiskFault::None;
}

std::string DecodedImage::lastBadSector() const {
  if (!lastBad_ || sectorSize == 0) return "";
  return describeBadSector(*lastBad_, bad.size(), bytes.size() / sectorSize);
}

}  // namespace tarvin
