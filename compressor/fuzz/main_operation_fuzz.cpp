// The whole program on any command line, over a few in-memory files: the input gives the
// words (separated by NUL bytes, or none at all, as a pipeline calls it) and chooses whether
// standard input and standard error are terminals and how fast the clock goes, how the final
// replacement goes, which request for memory and which read of the first file opened fail, and
// whether standard output takes nothing. Whatever the words, the status is one the program
// documents, all memory is given back, files that existed change only when a run succeeds, and a
// failed run leaves no empty file that it created.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_dos_files.h"
#include "fake_dos_handles.h"
#include "main_operation.h"

namespace {

using namespace kwendar;

// abababab, stamped 14 March 1986 10:30:20, compressed.
const std::string kPacked("\x06\xFF\xCA\x53\x6E\x0C\x06\x20\x63\x10\x11\x03\x06\x30\x00", 15);
const std::string kText = "hello, hello, hello world, hello";
constexpr std::size_t kChoiceBytes = 2;
constexpr std::size_t kMostWords = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  FakeDosHandles dos;
  FakeDosFiles files(dos);
  files.add("in", kText);
  files.add("packed", kPacked);
  files.add("cut", kPacked.substr(0, 12));
  files.add("old", "keep me");
  files.add("sub/x", kText);
  files.addDirectory("sub");
  files.add("lp", "", /*regular=*/false);
  dos.file(kStandardInput)->bytes.assign(kPacked.begin(), kPacked.end());
  dos.file(kStandardError)->terminal = data[0] & 1;
  dos.file(kStandardInput)->terminal = data[0] & 16;
  const int replacement = data[0] >> 1 & 3;
  files.replacement = replacement == 1   ? Replacement::NotWritten
                      : replacement == 2 ? Replacement::NotRenamed
                                         : Replacement::Done;
  dos.setClock(0, data[0] & 8 ? 700 : 0);
  dos.failMemory(data[1] & 7);
  dos.failRead(3, data[1] >> 3 & 7);  // the first file opened takes the lowest free handle
  if (data[1] & 64) dos.failWrite(kStandardOutput, 1);
  const std::size_t filesBefore = files.fileCount();

  std::vector<std::string> words(1);
  for (std::size_t at = kChoiceBytes; at < size && words.size() <= kMostWords; ++at) {
    if (data[at] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[at]);
    }
  }
  if (data[0] & 32) words.clear();  // no words at all, as a pipeline calls a compressor
  const int status = runKwendar(words, dos, files);

  if (status != 0 && status != kStatusFailed && status != kStatusUsage &&
      status != kStatusTooManyArguments) {
    std::abort();
  }
  if (dos.blocksInUse() != 0) std::abort();
  if (files.fileCount() > filesBefore + 1) std::abort();
  if (status != 0) {
    if (files.content("in") != kText || files.content("packed") != kPacked ||
        files.content("cut") != kPacked.substr(0, 12) || files.content("old") != "keep me" ||
        files.content("sub/x") != kText) {
      std::abort();
    }
    const bool renameFailed = files.replacement == Replacement::NotRenamed && files.kept;
    if (!files.created.empty() && !files.removed && !renameFailed &&
        files.content(files.created).empty()) {
      std::abort();
    }
  }
  return 0;
}
