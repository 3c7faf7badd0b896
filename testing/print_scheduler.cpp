/*
 * Builds a private folder tree and two configuration files, starts cupsd on them and polls for its
 * socket; when a step fails, the reason is kept as text for the caller to check. Queues are then
 * added and jobs watched by running CUPS's own command-line tools against that socket, each as a
 * short child process. The end asks cupsd to stop with SIGTERM and leaves a forced kill to the
 * destructor of the held child.
 */
#include "print_scheduler.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "files.h"

namespace dostest {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(20);

// The folders the filters, running as lp, read and write: as the scheduler makes them.
struct Folder {
  const char* name;
  mode_t mode;
};
constexpr Folder kFolders[] = {
    {"spool", 0710},
    {"cache", 0770},
    {"state", 0755},
    {"tmp", 01770},
};

bool isSocket(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

PrintScheduler::PrintScheduler(const std::string& scratch)
    : folder_(scratch + "/cups"), socket_(folder_ + "/cups.sock") {
  const group* lp = ::getgrnam("lp");
  std::error_code error;
  if (lp == nullptr || !std::filesystem::create_directory(folder_, error)) {
    problem_ = lp == nullptr ? "there is no group lp for the filters" : "cannot make " + folder_;
    return;
  }
  bool made = ::chmod(scratch.c_str(), 0711) == 0 && ::chmod(folder_.c_str(), 0755) == 0;
  for (const Folder& folder : kFolders) {
    const std::string path = folder_ + "/" + folder.name;
    // The umask cuts the mode given to mkdir, for example 0770 to 0750 under 022, so chmod sets it
    // again in full. The first failure makes the remaining steps and folders be skipped.
    made = made && ::mkdir(path.c_str(), folder.mode) == 0 &&
           ::chmod(path.c_str(), folder.mode) == 0 && ::chown(path.c_str(), 0, lp->gr_gid) == 0;
  }
  const std::string configuration = "Listen " + socket_ +
                                    "\n"
                                    "LogLevel debug\n"
                                    "Browsing No\n"
                                    "WebInterface No\n"
                                    "DefaultAuthType None\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                    "  </Limit>\n</Policy>\n";
  // FileDevice Yes lets addQueue() use a file: device; cupsd refuses such queues without it.
  const std::string files = "ServerRoot " + folder_ + "\nRequestRoot " + folder_ +
                            "/spool\nCacheDir " + folder_ + "/cache\nStateDir " + folder_ +
                            "/state\nTempDir " + folder_ + "/tmp\nErrorLog " + folder_ +
                            "/error_log\nAccessLog " + folder_ + "/access_log\nPageLog " + folder_ +
                            "/page_log\nPrintcap " + folder_ + "/printcap\nFileDevice Yes\n";
  made = made && writeFile(folder_ + "/cupsd.conf", configuration) &&
         writeFile(folder_ + "/cups-files.conf", files);
  if (!made) {
    problem_ = "cannot prepare " + folder_;
    return;
  }
  // -f keeps cupsd in the foreground, so the pid held here stays the scheduler's own and the
  // destructor's SIGTERM reaches it.
  cupsd_ = std::make_unique<Program>(
      Launch{.program = "/usr/sbin/cupsd",
             .arguments = {"-f", "-c", folder_ + "/cupsd.conf", "-s", folder_ + "/cups-files.conf"},
             .directory = folder_,
             .closeInput = true,
             .ownProcessGroup = true});
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (!isSocket(socket_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPoll);
  if (cupsd_->pid() < 0 || !isSocket(socket_)) problem_ = "cupsd did not start:\n" + log();
}

PrintScheduler::~PrintScheduler() {
  // Null when the preparation failed before the launch.
  if (!cupsd_) return;
  cupsd_->signal(SIGTERM);
  cupsd_->finish(kStopLimit);
}

std::string PrintScheduler::addQueue(const std::string& name, const std::string& output,
                                     const std::string& model) {
  const ProgramRun added =
      administer("/usr/sbin/lpadmin", {"-p", name, "-E", "-v", "file://" + output, "-m", model});
  return added.status == 0 ? "" : "lpadmin failed: " + added.errors;
}

ProgramRun PrintScheduler::administer(const std::string& program,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"-h", socket_};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runProgram({.program = program, .arguments = all, .directory = folder_});
}

bool PrintScheduler::waitForJobs(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    const ProgramRun jobs = administer("/usr/bin/lpstat", {"-o"});
    // A failed lpstat may print nothing on its output either, so the status has to be 0 before
    // empty output counts as no jobs. The check runs at least once, even with a limit of zero.
    if (jobs.status == 0 && jobs.output.empty()) return true;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string PrintScheduler::log() const {
  return readFile(folder_ + "/error_log");
}

}  // namespace dostest
