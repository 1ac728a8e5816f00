#include "terminal/session/ConsoleProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/forensic/ForensicSession.h"
#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"
#include "terminal/session/ForensicShellStart.h"
#include "terminal/session/LaunchText.h"

namespace qv {
namespace {

std::atomic<bool> gPseudoTerminalsDisabled{false};
constexpr int kSessionKillPasses = 4;

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The session id and state letter of a process from /proc/<pid>/stat; false when it is gone.
bool readSessionOf(const char* pid, long& session, char& state) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) return false;
  char buffer[1024];
  const std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[length] = '\0';
  // The command name may hold blanks and parentheses: the fields start after the last ')'.
  const char* close = std::strrchr(buffer, ')');
  if (close == nullptr) return false;
  long ppid = 0;
  long pgrp = 0;
  return std::sscanf(close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &session) == 4;
}

template <typename Visit>
void forEachSessionProcess(std::uint32_t sessionId, Visit visit) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    long session = 0;
    char state = 0;
    if (!readSessionOf(entry->d_name, session, state) || session != static_cast<long>(sessionId)) continue;
    if (state == 'Z') continue;
    visit(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
  }
  ::closedir(proc);
}

// In the child between fork and exec: only async-signal-safe calls. A failure ends it with the
// shell's codes for a program that is missing (127) or cannot run (126), which the terminal shows.
[[noreturn]] void runChild(pid_t parent, const char* folder, char* const* argv, char* const* envp,
                           int startFile) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // Varnek ended before the line above took effect
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
    ::signal(sig, SIG_DFL);
  }
  int error = 0;
  if (::chdir(folder) != 0) {
    error = errno;
  } else {
    // Keeps stdin, stdout, stderr (the terminal) and the shell's start file where there is one.
    unsigned firstClosed = 3;
    if (startFile >= 0) {
      if (startFile == kStartFileDescriptor) {
        ::fcntl(startFile, F_SETFD, 0);
      } else {
        ::dup2(startFile, kStartFileDescriptor);
      }
      firstClosed = kStartFileDescriptor + 1;
    }
    ::syscall(SYS_close_range, firstClosed, ~0U, 0);
    ::execve(argv[0], argv, envp);
    error = errno;
  }
  ::_exit(error == ENOENT ? 127 : 126);
}

// A Forensic Mode shell: its start as forensicShellStart makes it, with the start file in memory (a
// descriptor to hand on, or none) and whether its history stays in memory, for the write record once
// the shell has started. A start file that cannot be made leaves the shell as it was.
struct ForensicLaunch {
  UniqueHandle startFile;
  bool historyInMemory = false;
};

ForensicLaunch forensicStart(std::vector<std::string>& argv) {
  ForensicShellStart start = forensicShellStart(argv, true);
  ForensicLaunch launch;
  if (!start.startFile.empty()) {
    launch.startFile.reset(::memfd_create("varnek-shell-start", MFD_CLOEXEC));
    const int fd = launch.startFile.get();
    const std::string& text = start.startFile;
    const bool written = fd >= 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::lseek(fd, 0, SEEK_SET) == 0;
    if (!written) return {};
  }
  argv = std::move(start.argv);
  launch.historyInMemory = start.historyInMemory;
  return launch;
}

}  // namespace

void setPseudoTerminalsDisabled(bool disabled) {
  gPseudoTerminalsDisabled = disabled;
}
bool pseudoTerminalsDisabled() {
  return gPseudoTerminalsDisabled;
}

ConsoleProcess::ConsoleProcess(int master, int pidfd, std::uint32_t processId)
    : master_(master), pidfd_(pidfd), processId_(processId) {}

ConsoleProcess::~ConsoleProcess() {
  killSession();
  if (master_ >= 0) ::close(master_);
  {
    std::lock_guard lock(reapMutex_);
    if (!reaped_) {
      int status = 0;
      while (::waitpid(static_cast<pid_t>(processId_), &status, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
    }
  }
  if (pidfd_ >= 0) ::close(pidfd_);
}

std::optional<std::uint32_t> ConsoleProcess::exitCode() {
  std::lock_guard lock(reapMutex_);
  if (reaped_) return exitCode_;
  int status = 0;
  const pid_t result = ::waitpid(static_cast<pid_t>(processId_), &status, WNOHANG);
  if (result != static_cast<pid_t>(processId_)) return std::nullopt;
  reaped_ = true;
  if (WIFEXITED(status)) exitCode_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) exitCode_ = 128U + static_cast<std::uint32_t>(WTERMSIG(status));
  return exitCode_;
}

std::uint32_t countSessionProcesses(std::uint32_t sessionId) {
  std::uint32_t count = 0;
  forEachSessionProcess(sessionId, [&count](pid_t) { ++count; });
  return count;
}

std::uint32_t ConsoleProcess::activeProcessCount() const {
  return countSessionProcesses(processId_);
}

bool ConsoleProcess::killSession() {
  const auto self = ::getpid();
  // Programs of the session that start more programs while it ends are found by the next pass.
  bool found = false;
  for (int pass = 0; pass < kSessionKillPasses; ++pass) {
    bool any = false;
    forEachSessionProcess(processId_, [&](pid_t pid) {
      if (pid == self) return;
      any = true;
      ::kill(pid, SIGKILL);
    });
    found = found || any;
    if (!any) break;
  }
  return found;
}

bool ConsoleProcess::resize(std::int32_t columns, std::int32_t rows) {
  if (master_ < 0) return false;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, 1000));
  size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, 500));
  return ::ioctl(master_, TIOCSWINSZ, &size) == 0;
}

Result<std::unique_ptr<ConsoleProcess>> startPseudoConsoleProcess(const ProgramLaunch& launch,
                                                                  std::int32_t columns, std::int32_t rows) {
  if (pseudoTerminalsDisabled()) {
    return makeError(ErrorKind::Unsupported, "terminal: no pseudo terminal on this system");
  }
  if (launch.executable.empty() || !isUsableWorkingDirectory(launch.workingDirectory)) {
    return makeError(ErrorKind::InvalidArgument, "terminal: executable or working directory");
  }
  // Everything the child needs is prepared here: after fork it may only make system calls.
  auto argv = launchArguments(launch);
  if (::access(argv[0].c_str(), X_OK) != 0) return lastError("terminal: the shell cannot be run");
  auto environment = launchEnvironment(true);
  const bool forensic = forensicSession().active;
  const ForensicLaunch forensicLaunch = forensic ? forensicStart(argv) : ForensicLaunch{};
  const int startFile = forensicLaunch.startFile.get();
  const std::string folder = utf16ToUtf8(launch.workingDirectory);
  auto argvPointers = pointers(argv);
  auto envPointers = pointers(environment);

  winsize size{};
  size.ws_col = static_cast<unsigned short>(std::clamp(columns, 1, 1000));
  size.ws_row = static_cast<unsigned short>(std::clamp(rows, 1, 500));
  const pid_t parent = ::getpid();
  int master = -1;
  // forkpty makes the child a session leader with the terminal as its controlling terminal.
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return lastError("forkpty");
  if (child == 0) runChild(parent, folder.c_str(), argvPointers.data(), envPointers.data(), startFile);
  // Recorded only for a shell that started: a failed start keeps no history anywhere.
  if (forensic) recordShellHistory(launch.executable, forensicLaunch.historyInMemory);

  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  return std::make_unique<ConsoleProcess>(master, pidfd, static_cast<std::uint32_t>(child));
}

}  // namespace qv
