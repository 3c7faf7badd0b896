// The built program in a temporary directory: exact output, files and exit status per case.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::chrono_literals;

constexpr auto kTimeLimit = 20s;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Spill(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// One run of the program: its own process group, so that a Ctrl-C reaches it and its commands.
class Child {
 public:
  Child(const fs::path& dir, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment, int standardInput,
        const char* program = TOVRIK_PROGRAM)
      : dir_(dir) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    for (std::string& a : argv)
      argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, standardInput, 0);
    const std::string out = (dir / ".stdout").string();
    const std::string err = (dir / ".stderr").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    spawned_ = posix_spawn(&pid_, program, &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }

  ~Child() {
    if (spawned_ == 0 && !ended_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t Pid() const { return pid_; }

  // Waits for the end, killing the group past the time limit.
  Result Wait() {
    Result result;
    EXPECT_EQ(spawned_, 0);
    if (spawned_ != 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "tovrik did not end in time";
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    ended_ = true;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Slurp(dir_ / ".stdout");
    result.err = Slurp(dir_ / ".stderr");
    return result;
  }

 private:
  fs::path dir_;
  pid_t pid_ = 0;
  int spawned_ = -1;
  bool ended_ = false;
};

// Waits, bounded, until `done` holds.
template <typename Condition>
bool Eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

class TovrikProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrik-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs with the list `input` on standard input.
  Result Run(const std::vector<std::string>& arguments, const std::string& input = "",
             std::optional<std::string> comspec = "/bin/sh") {
    Spill(dir / ".stdin", input);
    const int in = open((dir / ".stdin").c_str(), O_RDONLY | O_CLOEXEC);
    Child child(dir, arguments, Environment(comspec), in);
    close(in);
    return child.Wait();
  }

  static std::vector<std::string> Environment(const std::optional<std::string>& comspec) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    if (comspec) env.push_back("COMSPEC=" + *comspec);
    return env;
  }

  std::string File(const char* name) const { return Slurp(dir / name); }
  bool Exists(const char* name) const { return fs::exists(dir / name); }

  fs::path dir;
};

TEST_F(TovrikProgram, RunsACommandPerLineWithAndWithoutComspec) {
  for (const std::optional<std::string>& comspec :
       {std::optional<std::string>("/bin/sh"), std::optional<std::string>()}) {
    SCOPED_TRACE(comspec.value_or("unset"));
    fs::remove(dir / "log");
    Spill(dir / "files.lst", "report.txt\r\n\"My File.txt\",b\r\n\r\n");
    const Result r = Run({"@Ifiles.lst", "echo", "[@1]", ">>log"}, "", comspec);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(File("log"), "[report.txt]\n[My File.txt]\n[]\n");
  }
}

TEST_F(TovrikProgram, AnInterpreterThatCannotStartIsReportedOnce) {
  const Result r = Run({"echo", "@1", ">>log"}, "a\r\nb\r\n", "/no/such/shell");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot run command interpreter /no/such/shell\n");
  EXPECT_FALSE(Exists("log"));
}

TEST_F(TovrikProgram, WritesABatchFileAndAppendsAfterCuttingItsCtrlZ) {
  const Result first = Run({"@Odel.bat", "@T", "del", "@1"}, "a.bak\r\nb.bak\r\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(File("del.bat"), " del a.bak\r\n del b.bak\r\n");

  Spill(dir / "del.bat", "@echo off\r\n\x1A");
  const Result second = Run({"@Odel.bat", "@T", "del", "@1"}, "c.bak\r\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(File("del.bat"), "@echo off\r\n del c.bak\r\n");
}

TEST_F(TovrikProgram, WriteModeWithoutAnOutputFileWritesToStandardOutput) {
  Spill(dir / "list", "old.txt new.txt\r\n");
  const Result r = Run({"@Ilist", "@t", "ren", "@2", "@1", "{a   b}"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " ren new.txt old.txt a b\r\n");
}

TEST_F(TovrikProgram, StandardOutputAppendedWithDoubleRedirectionIsCutToo) {
  Spill(dir / "out.bat", "rem\r\n\x1Ajunk");
  Spill(dir / "list", "x\r\n");
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Child shell(dir, {"-c", "'"s + TOVRIK_PROGRAM + "' @Ilist @T go @1 >>out.bat"},
              Environment("/bin/sh"), in, "/bin/sh");
  close(in);
  const Result r = shell.Wait();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(File("out.bat"), "rem\r\n go x\r\n");
}

TEST_F(TovrikProgram, CommandsCannotSwallowAListFromStandardInput) {
  const Result r = Run({"cat", ">>got;", "echo", "@1", ">>seen"}, "x\r\ny\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(File("got"), "");
  EXPECT_EQ(File("seen"), "x\ny\n");
}

TEST_F(TovrikProgram, ListsEndAtCtrlZAndKeepEmptyLines) {
  struct Case {
    std::string list;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\x1A"
       "c\r\nd\r\n",
       "[a]\r\n[b]\r\n"},
      {"\r\n\r\na\r\n", "[]\r\n[]\r\n[a]\r\n"},
      {"", ""},
      {"no end", "[no]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    Spill(dir / "list", c.list);
    const Result fromFile = Run({"@Ilist", "[@1]@T"});
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out, c.out);
    const Result fromInput = Run({"[@1]@T"}, c.list);
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.out, c.out);
  }
}

TEST_F(TovrikProgram, LongLinesAreCutAndCutCommandsWarnedAbout) {
  const std::string longLine = std::string(300, 'x');
  const Result r = Run({"@L@T"}, "short\r\n" + longLine + "\r\nnext\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "short\r\n" + std::string(80, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(r.err, "Warning: the command of list line 2 was cut to 80 characters\n");
}

TEST_F(TovrikProgram, BannerWithoutParameters) {
  const Result r = Run({}, "would be a list\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\r\nTovrik, a command for each line of a list\r\nVersion 1.1\r\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(TovrikProgram, FailuresGiveTheirMessageAndStatus) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"@Inope.txt", "@T", "x"}, "Error opening input file!\r\n", ""},
      {{"@I.", "@T", "x"}, "Error opening input file!\r\n", ""},
      {{"@Ono/dir/out.bat", "@T", "x"}, "", "Cannot open output file no/dir/out.bat\n"},
      {{"@I/proc/self/mem", "@T", "x"}, "", "Read error on /proc/self/mem\n"},
      {{"@O/dev/full", "@T", "x"}, "", "Write error on /dev/full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Result r = Run(c.arguments, "line\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(TovrikProgram, CtrlCEndsTheRunWith255AndReachesTheRunningCommand) {
  Spill(dir / "list", "a\r\nb\r\n");
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Child child(dir, {"@Ilist", "touch", "m@1;", "exec", "sleep", "30"}, Environment("/bin/sh"), in);
  close(in);
  ASSERT_TRUE(Eventually([&] { return Exists("ma"); }));
  kill(-child.Pid(), SIGINT);  // the terminal's Ctrl-C goes to the whole group
  const Result r = child.Wait();
  EXPECT_EQ(r.status, 255);
  EXPECT_FALSE(Exists("mb"));
}

TEST_F(TovrikProgram, SigtermWhileReadingAPipeWritesTheOutputAndEndsWith255) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  Child child(dir, {"@Oout.bat", "@T", "x", "@1"}, Environment("/bin/sh"), ends[0]);
  close(ends[0]);
  const std::string lines = "a\r\nb\r\n";
  ASSERT_EQ(write(ends[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // Blocked in the read that follows the two lines.
  ASSERT_TRUE(Eventually([&] { return ProcessState(child.Pid()) == 'S'; }));
  std::this_thread::sleep_for(50ms);
  kill(child.Pid(), SIGTERM);
  const Result r = child.Wait();
  close(ends[1]);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(File("out.bat"), " x a\r\n x b\r\n");
}

}  // namespace
