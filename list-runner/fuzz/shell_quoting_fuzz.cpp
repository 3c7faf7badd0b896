// The shell must read back exactly the text a code puts into a command, whatever its bytes and
// wherever the template puts the code; and any template, with any text, is quoted without fault.
//
// The input's first byte chooses: below 128, one of the templates of ShellContextCases() (byte
// modulo their count), the rest of the input being the text, which the real sh must print back
// between the case's `before` and `after`; from 128 on, the rest is a template ("@L" marking
// codes) and a text after its first line feed, expanded without running anything.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell_contexts.h"

extern char** environ;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A folder of our own for sh to work in; removed when the fuzzing ends. Its name outlives every
// static object, since the removal runs after they are gone.
const std::string& WorkFolder() {
  static const std::string* const folder = [] {
    auto* name = new std::string(std::filesystem::temp_directory_path() / "tovrik-quoting-XXXXXX");
    Check(mkdtemp(name->data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkFolder(), ignored);
    });
    return name;
  }();
  return *folder;
}

// What `sh -c command` prints, run in the work folder.
std::string ShellOutput(const std::string& command) {
  int ends[2];
  Check(pipe2(ends, O_CLOEXEC) == 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, WorkFolder().c_str());
  char shell[] = "/bin/sh";
  char flag[] = "-c";
  std::string text = command;
  char* arguments[] = {shell, flag, text.data(), nullptr};
  pid_t child = 0;
  Check(posix_spawn(&child, shell, &actions, nullptr, arguments, environ) == 0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string command;
  if (data[0] >= 128) {
    const std::size_t split = std::min(rest.find('\n'), rest.size());
    tovrik::ExpandForShell(std::string_view(rest).substr(0, split),
                           std::string_view(rest).substr(std::min(split + 1, rest.size())),
                           command);
    return 0;
  }
  // A list item never holds a NUL byte: it ends one.
  std::erase(rest, '\0');
  static const std::vector<tovrik::ShellContextCase> cases = tovrik::ShellContextCases();
  const tovrik::ShellContextCase& chosen = cases[data[0] % cases.size()];
  Check(tovrik::ExpandForShell(chosen.commandTemplate, rest, command));
  Check(ShellOutput(command) == chosen.before + rest + chosen.after + '\0');
  return 0;
}
