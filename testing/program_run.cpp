/*
 * Starts a child with fork and execve, its three standard streams on pipes, then feeds and drains
 * those pipes in one poll loop until they close or the time runs out. The constructor only
 * launches; finish() does the transfer and reaps the child, and the destructor kills and reaps one
 * that is still held. A positive pid_ means a child not yet reaped, and -1 marks a closed
 * descriptor, so later calls know what is left to do. The process state reader stands apart and
 * works from /proc.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "files.h"

extern char** environ;

namespace dostest {
namespace {

using Clock = std::chrono::steady_clock;

// Close-on-exec keeps the spare pipe ends out of the child's program. If it inherited the write
// end of its own input, it would never see end of file there. dup2 clears the flag on the copies
// at 0, 1 and 2.
bool makePipe(int ends[2]) {
  return ::pipe2(ends, O_CLOEXEC) == 0;
}

// Without '=' find gives npos and the whole entry is the name: "ADDED=set" gives "ADDED", "HOME"
// gives "HOME".
std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Inherited entries named in `changes` are dropped first, then the ones with '=' are added, so a
// name is not left with both its old and new value.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool changed = false;
    for (const std::string& change : changes)
      changed = changed || nameOf(change) == nameOf(*entry);
    if (!changed) entries.emplace_back(*entry);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) entries.push_back(change);
  }
  return entries;
}

// The -1 makes a second call harmless, and poll() skips negative descriptors.
void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Program::Program(const Launch& launch)
    : group_(launch.ownProcessGroup), pendingInput_(launch.input) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that ends early must not end the test
  int in[2], out[2], err[2];
  if (!makePipe(in)) return;
  if (!makePipe(out)) {
    ::close(in[0]), ::close(in[1]);
    return;
  }
  if (!makePipe(err)) {
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    return;
  }
  // The argument and environment arrays are built before the fork because allocating memory in the
  // child is not async-signal-safe. They point into `words` and `environment`, which must not
  // change afterwards.
  std::vector<std::string> words = {launch.program};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = childEnvironment(launch.environment);
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    if (launch.ownProcessGroup) ::setpgid(0, 0);
    int stdinFd = in[0];
    if (!launch.inputPath.empty()) stdinFd = ::open(launch.inputPath.c_str(), O_RDONLY);
    int stdoutFd = out[1];
    if (!launch.outputPath.empty()) {
      stdoutFd = ::open(launch.outputPath.c_str(),
                        O_WRONLY | O_CREAT | (launch.appendOutput ? O_APPEND : O_TRUNC), 0644);
    }
    // chdir comes after the files are opened, so relative input and output paths are resolved from
    // our directory, but a relative program path from the child's. A failure here ends as status
    // 127, like a failed execve.
    if (stdinFd < 0 || stdoutFd < 0 || ::dup2(stdinFd, 0) < 0 || ::dup2(stdoutFd, 1) < 0 ||
        ::dup2(err[1], 2) < 0 || (!launch.directory.empty() && ::chdir(launch.directory.c_str()))) {
      ::_exit(127);
    }
    if (launch.closeInput) ::close(0);
    if (launch.closeOutput) ::close(1);
    if (launch.fileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      if (launch.ignoreFileSizeSignal) ::signal(SIGXFSZ, SIG_IGN);
    }
    ::signal(SIGPIPE, SIG_DFL);
    // The signal mask survives execve, so a signal blocked in the test would stay blocked in the
    // program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ > 0 && launch.ownProcessGroup) ::setpgid(pid_, pid_);  // whichever runs first
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
  if (pid_ < 0) {
    closeIfOpen(input_);
    closeIfOpen(output_);
    closeIfOpen(errors_);
    return;
  }
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
}

Program::~Program() {
  if (pid_ > 0) {
    ::kill(group_ ? -pid_ : pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeIfOpen(input_);
  closeIfOpen(output_);
  closeIfOpen(errors_);
}

void Program::signal(int number) const {
  if (pid_ > 0) ::kill(group_ ? -pid_ : pid_, number);
}

ProgramRun Program::finish(std::chrono::milliseconds limit) {
  ProgramRun run;
  if (pid_ <= 0) return run;
  const auto deadline = Clock::now() + limit;
  std::size_t written = 0;
  if (pendingInput_.empty()) closeIfOpen(input_);
  // A grandchild that keeps an output open holds this loop until the deadline, even when the child
  // itself has ended.
  while ((output_ >= 0 || errors_ >= 0) && Clock::now() < deadline) {
    pollfd fds[3] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    // The 50 ms cap brings the loop back to check the deadline while the child is silent.
    if (::poll(fds, 3, 50) < 0 && errno != EINTR) break;
    if (input_ >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n =
          ::write(input_, pendingInput_.data() + written, pendingInput_.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A full pipe (EAGAIN) is tried again later; another error, such as EPIPE from a child that
      // stopped reading, drops the rest of the input. Closing gives the child its end of file.
      if ((n < 0 && errno != EAGAIN) || written == pendingInput_.size()) closeIfOpen(input_);
    }
    for (auto [index, fd, text] :
         {std::tuple{1, &output_, &run.output}, std::tuple{2, &errors_, &run.errors}}) {
      if (*fd < 0 || fds[index].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(*fd, buffer, sizeof buffer);
      if (n > 0) {
        text->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closeIfOpen(*fd);
      }
    }
  }
  closeIfOpen(input_);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended != pid_) return run;  // the destructor kills it; status stays -1
  // Once reaped, the pid may be given to another process, so signal() and the destructor must no
  // longer use it.
  pid_ = -1;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.status = 128 + WTERMSIG(status);
  return run;
}

ProcessStat processStat(pid_t pid) {
  // pid (command) state ppid ...; the command may hold blanks and parentheses.
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  ProcessStat result;
  // The last ')' ends the command: "42 (a) b) S 7" leaves " S 7", so state 'S' and parent 7.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return result;
  std::istringstream rest(stat.substr(close + 1));
  long parent = 0;
  rest >> result.state >> parent;
  result.parent = static_cast<pid_t>(parent);
  return result;
}

}  // namespace dostest
