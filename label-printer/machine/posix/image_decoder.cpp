/*
 * Sorts image files by their first bytes into raw, decodable and refused, and turns decodable ones
 * into plain sectors. A decode runs from decodeImageApart, which forks, through decodeInChild to
 * decodeImage, and its result comes back over a pipe. That pipe carries either the sectors or a
 * sentence saying why there are none; the child's exit status tells the parent which. The parent
 * reads against a deadline and kills a child that passes it or sends more than kMostDecodedBytes.
 * DecodedImage serves such sectors from memory.
 */
#include "image_decoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "archive_image.h"
#include "compressed_image.h"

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
// Exit status of a child that wrote a reason instead of sectors. It must differ from 0 (all
// sectors written) and 1 (the pipe could not be written).
constexpr int kChildRefused = 3;
// Decoding a diskette takes milliseconds, the largest gzip image a second or
// two: a child still at work after these is stuck.
constexpr auto kLongestDecoding = std::chrono::seconds(8);
constexpr rlim_t kChildSeconds = 8;
// 1 GiB, four times kMostDecodedBytes: the file and its decoded form are in memory together.
constexpr rlim_t kChildAddressSpace = rlim_t{1} << 30;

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

// Returns an empty string on success, otherwise the reason. The size is found by reading to the
// end, not by asking for it beforehand.
std::string readWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return kNotDecoded;
  bytes.clear();
  uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // Checked before the chunk is added, so `bytes` never exceeds the limit. A file of exactly 256
    // MiB still passes, because the read after it returns 0.
    if (got <= 0 || bytes.size() + static_cast<size_t>(got) > kMostDecodedBytes) {
      ::close(descriptor);
      if (got < 0) return kNotDecoded;
      return got == 0 ? "" : "The image is larger than tarvin reads.";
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

// Leaves through _exit on both paths, so the exit handlers and unflushed stdio buffers copied from
// the parent do not run a second time.
[[noreturn]] void decodeInChild(const std::string& path, const std::string& name, int output) {
  // The program's handlers restore the terminal before it ends: a crash of
  // this child must end the child alone, and its CPU limit must reach it.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP) ::sigaction(number, &fallback, nullptr);
  }
  // A blocked-signal mask is inherited across fork, so resetting the handlers alone would still
  // leave signals pending.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!kSanitized) {
    const rlimit memory{kChildAddressSpace, kChildAddressSpace};
    ::setrlimit(RLIMIT_AS, &memory);
  }
  const rlimit time{kChildSeconds, kChildSeconds};
  ::setrlimit(RLIMIT_CPU, &time);
  std::vector<uint8_t> sectors;
  const std::string problem = decodeImage(path, name, sectors);
  if (!problem.empty()) {
    writeAll(output, problem.data(), problem.size());
    ::_exit(kChildRefused);
  }
  ::_exit(writeAll(output, sectors.data(), sectors.size()) ? 0 : 1);
}

}  // namespace

ImageKind imageKindOf(const std::string& path, std::span<const uint8_t> start,
                      std::string& refusal) {
  if (const char* container = containerOf(start)) {
    refusal = std::string("A ") + container + " image: qemu-img convert -O raw";
    return ImageKind::Refused;
  }
  // Comes after the container test, so a file that matches a container's magic is refused and not
  // offered to the decoders.
  if (isGzip(start) || isZip(start) || archiveTypeOf(start, path) != nullptr) {
    return ImageKind::Decoded;
  }
  return ImageKind::Raw;
}

// Removes at most one layer of gzip or zip, then looks for an archive format in what is left. If
// there is none, those bytes are the sectors.
std::string decodeImage(const std::string& path, const std::string& name,
                        std::vector<uint8_t>& sectors) {
  std::vector<uint8_t> file;
  if (std::string problem = readWhole(path, file); !problem.empty()) return problem;
  std::string innerName = name;
  bool unpacked = false;
  if (isGzip(file)) {
    if (std::string problem = gunzip(file, kMostDecodedBytes, sectors); !problem.empty()) {
      return problem;
    }
    // "disk.jv3.gz" becomes "disk.jv3", so that archiveTypeOf sees the inner extension.
    if (innerName.ends_with(".gz")) innerName.resize(innerName.size() - 3);
    unpacked = true;
  } else if (isZip(file)) {
    if (std::string problem = unzipImage(file, kMostDecodedBytes, sectors, innerName);
        !problem.empty()) {
      return problem;
    }
    unpacked = true;
  }
  // From here `file` holds the unpacked bytes, and the type test works the same for packed and
  // plain images.
  if (unpacked) file.swap(sectors);
  const char* type = archiveTypeOf(file, innerName);
  if (type == nullptr) {
    sectors.swap(file);
    return "";
  }
  // Unpacked bytes exist only in memory and need a file made for them; an image that was not
  // packed is read from its own path.
  return unpacked ? readArchiveBytes(file, type, sectors)
                  : readArchive(path, type, kMostDecodedBytes, sectors);
}

DiskFault decodeImageApart(const std::string& path, const std::string& name,
                           std::vector<uint8_t>& sectors, std::string& reason) {
  sectors.clear();
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return DiskFault::GeneralFailure;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return DiskFault::GeneralFailure;
  }
  // Each side closes the end it does not use. A write end left open in the parent would keep its
  // read from ever returning 0 after the child has ended.
  if (child == 0) {
    ::close(pipeEnds[0]);
    decodeInChild(path, name, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  // One deadline covers the whole transfer; the time left is worked out anew each round, so a
  // child that trickles bytes gains nothing.
  const auto deadline = std::chrono::steady_clock::now() + kLongestDecoding;
  bool overrun = false;
  uint8_t chunk[64 * 1024];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{pipeEnds[0], POLLIN, 0};
    // Clamped at 0 because a negative timeout makes poll wait forever.
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      overrun = true;
      break;
    }
    const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (sectors.size() + static_cast<size_t>(got) > kMostDecodedBytes) {
      overrun = true;
      break;
    }
    sectors.insert(sectors.end(), chunk, chunk + got);
  }
  ::close(pipeEnds[0]);
  // Must come before waitpid, which would otherwise wait for a child that may never end.
  if (overrun) ::kill(child, SIGKILL);
  int status = 0;
  pid_t ended;
  do {
    ended = ::waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  const bool finished = !overrun && ended == child && WIFEXITED(status);
  if (finished && WEXITSTATUS(status) == 0) return DiskFault::None;
  // With kChildRefused the collected bytes are the child's sentence. After any other failure they
  // may be part of the sectors, so the fixed text is used instead.
  reason = finished && WEXITSTATUS(status) == kChildRefused
               ? std::string(sectors.begin(), sectors.end())
               : kNotDecoded;
  sectors.clear();
  return DiskFault::UnknownMedium;
}

// Subtracts instead of adding, as offset plus length could wrap around. With 737280 bytes held,
// reading 1024 at 736768 fails because only 512 remain; an empty read at 737280 succeeds.
DiskFault DecodedImage::read(uint64_t offset, std::span<uint8_t> out) const {
  if (offset > bytes.size() || out.size() > bytes.size() - offset) return DiskFault::DataError;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return DiskFault::None;
}

}  // namespace tarvin
