// The progress line: its text for any size, when it shows, how often it changes, and that it
// is gone before any other text reaches standard error.
#include "terminal_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_dos_handles.h"

namespace kwendar {
namespace {

TEST(KwendarProgressText, PercentOfAFileOrBytesOfAPipe) {
  const struct {
    std::int64_t done;
    std::int64_t size;
    const char* text;
  } cases[] = {
      {0, 100, "  0%"},
      {5, 100, "  5%"},
      {999, 1000, " 99%"},
      {100, 100, "100%"},
      {150, 100, "100%"},  // a file that grew while it was read
      // Far beyond what 32 bits can count.
      {4'500'000'000, 5'000'000'000, " 90%"},
      {(std::int64_t{1} << 32) + 1, std::int64_t{1} << 33, " 50%"},
      {3'000'000'000'000, 3'000'000'000'001, " 99%"},
      {0, -1, "0 bytes"},
      {5'000'000'000, -1, "5000000000 bytes"},
      {12, 0, "12 bytes"},  // a file that tells no size
  };
  for (const auto& c : cases)
    EXPECT_EQ(progressText(c.done, c.size), c.text) << c.done << " of " << c.size;
}

class KwendarTerminalProgress : public ::testing::Test {
 protected:
  KwendarTerminalProgress() {
    auto file = std::make_shared<FakeDosHandles::File>();
    file->bytes.assign(1000, 'x');
    input = dos.open(file);
    output = dos.open(std::make_shared<FakeDosHandles::File>());
  }

  // Reads `count` bytes at the moment `when`.
  void readAt(TerminalProgress& progress, std::int64_t when, std::int32_t count) {
    dos.setClock(when);
    char buffer[1000];
    ASSERT_EQ(progress.read(input, buffer, count), count);
  }
  // What reached standard error since the last call.
  std::string shown() {
    const std::string all = dos.errorText();
    const std::string recent = all.substr(seen_);
    seen_ = all.size();
    return recent;
  }

  FakeDosHandles dos;
  DosHandle input = -1;
  DosHandle output = -1;

 private:
  std::size_t seen_ = 0;
};

TEST_F(KwendarTerminalProgress, ShowsAfterASecondAndChangesAtMostFiveTimesASecond) {
  dos.setClock(10000);
  TerminalProgress progress(dos, input);
  readAt(progress, 10000, 100);
  readAt(progress, 10999, 100);
  EXPECT_EQ(shown(), "");
  readAt(progress, 11000, 100);
  EXPECT_EQ(shown(), "\r 30%");
  readAt(progress, 11199, 100);  // too soon after the last change
  EXPECT_EQ(shown(), "");
  readAt(progress, 11200, 100);
  EXPECT_EQ(shown(), "\r 50%");
  readAt(progress, 11400, 0);  // nothing new to show
  EXPECT_EQ(shown(), "");
  readAt(progress, 11600, 500);
  EXPECT_EQ(shown(), "\r100%");
  progress.erase();
  EXPECT_EQ(shown(), "\r    \r");
  progress.erase();
  EXPECT_EQ(shown(), "");
}

TEST_F(KwendarTerminalProgress, OtherTextFindsTheLineErasedAndWritesOfTheDataRefreshIt) {
  TerminalProgress progress(dos, input);
  readAt(progress, 2000, 250);
  EXPECT_EQ(shown(), "\r 25%");
  progress.writeError("Input = 1\n");
  EXPECT_EQ(shown(), "\r    \rInput = 1\n");
  dos.setClock(2100);
  EXPECT_EQ(progress.write(output, "abc", 3), 3);
  EXPECT_EQ(shown(), "\r 25%");
  EXPECT_EQ(dos.file(output)->bytes.size(), 3u);
  // Reads of another handle are not the input's.
  auto other = std::make_shared<FakeDosHandles::File>();
  other->bytes.assign(10, 'y');
  const DosHandle second = dos.open(other);
  char buffer[10];
  dos.setClock(3000);
  EXPECT_EQ(progress.read(second, buffer, 10), 10);
  EXPECT_EQ(shown(), "");
}

TEST_F(KwendarTerminalProgress, APipeShowsTheBytesReadSoFar) {
  dos.file(kStandardInput)->bytes.assign(70000, 'p');
  TerminalProgress progress(dos, kStandardInput);
  std::vector<char> buffer(70000);
  dos.setClock(1500);
  EXPECT_EQ(progress.read(kStandardInput, buffer.data(), 65536), 65536);
  EXPECT_EQ(shown(), "\r65536 bytes");
  dos.setClock(1800);
  EXPECT_EQ(progress.read(kStandardInput, buffer.data(), 10000), 4464);
  EXPECT_EQ(shown(), "\r70000 bytes");
}

}  // namespace
}  // namespace kwendar
