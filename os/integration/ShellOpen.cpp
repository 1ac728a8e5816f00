#include "os/integration/ShellOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/Format.h"
#include "core/help/ProductWebAddress.h"
#include "core/system/NamedThread.h"
#include "core/text/utf/Utf.h"
#include "os/integration/DesktopTools.h"
#include "os/integration/FileManagerBus.h"

extern char** environ;

namespace qv {
namespace {

// xdg-open returns as soon as the desktop took the target, except on desktops where it runs the
// chosen program itself; one still running after this long has started it.
constexpr auto kOpenWait = std::chrono::seconds(2);
constexpr auto kOpenPoll = std::chrono::milliseconds(10);
constexpr std::size_t kMaxReason = 300;

// A target starting with "-" would be read as an option; one with a line break is no path or address
// anyone means.
bool isOpenableTarget(std::u16string_view target) {
  if (target.empty() || target.front() == u'-') return false;
  return target.find_first_of(u"\n\r") == std::u16string_view::npos &&
         target.find(u'\0') == std::u16string_view::npos;
}

// The last line the tool wrote to its error output: its own reason.
std::u16string lastErrorLine(int memory) {
  char buffer[4096];
  const ssize_t got = ::pread(memory, buffer, sizeof(buffer), 0);
  if (got <= 0) return {};
  std::string_view text(buffer, static_cast<std::size_t>(got));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  const std::size_t start = text.find_last_of('\n');
  if (start != std::string_view::npos) text.remove_prefix(start + 1);
  std::u16string line = utf8ToUtf16(text);
  if (line.size() > kMaxReason) line.resize(kMaxReason);
  return line;
}

std::u16string exitReason(int status, int memory) {
  if (WIFSIGNALED(status)) return format(u"xdg-open ended on signal {}", WTERMSIG(status));
  const int code = WEXITSTATUS(status);
  const std::u16string said = lastErrorLine(memory);
  if (!said.empty()) return format(u"xdg-open failed (exit status {}): {}", code, said);
  switch (code) {
    case 2:
      return u"xdg-open failed (exit status 2): the file does not exist";
    case 3:
      return u"xdg-open failed (exit status 3): no program to open it with was found";
    case 4:
      return u"xdg-open failed (exit status 4): the program to open it with failed";
    default:
      return format(u"xdg-open failed (exit status {})", code);
  }
}

Checked<void> runXdgOpen(std::u16string_view target) {
  if (!isOpenableTarget(target)) return Refusal{u"the address is not valid"};
  const std::u16string program = findProgramOnPath(u"xdg-open");
  if (program.empty()) return Refusal{u"xdg-open is not installed, so no program can be started to open it"};
  std::string path = utf16ToUtf8(program);
  std::string argument = utf16ToUtf8(target);
  char* argv[] = {path.data(), argument.data(), nullptr};
  // Its error output goes to a file in memory, not a pipe: a program it starts may keep writing there
  // long after, and would be killed by a closed pipe.
  const int memory = ::memfd_create("xdg-open-stderr", MFD_CLOEXEC);
  if (memory < 0) return Refusal{u"xdg-open could not be started: " + utf8ToUtf16(std::strerror(errno))};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, memory, 2);
  pid_t child = 0;
  const int failed = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    ::close(memory);
    return Refusal{u"xdg-open could not be started: " + utf8ToUtf16(std::strerror(failed))};
  }
  const auto deadline = std::chrono::steady_clock::now() + kOpenWait;
  int status = 0;
  Checked<void> opened;
  while (true) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) opened = Refusal{exitReason(status, memory)};
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Still running: it runs the program it chose. Someone must still collect it when it ends.
      sys::startNamedThread("shell-reaper", [child] {
        int ended = 0;
        while (::waitpid(child, &ended, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      break;
    }
    std::this_thread::sleep_for(kOpenPoll);
  }
  ::close(memory);
  return opened;
}

std::mutex gOpenerLock;

ShellOpener& currentOpener() {
  static ShellOpener opener;
  return opener;
}

}  // namespace

Checked<void> shellOpen(std::u16string_view target) {
  ShellOpener opener;
  {
    std::lock_guard lock(gOpenerLock);
    opener = currentOpener();
  }
  return opener ? opener(target) : runXdgOpen(target);
}

Checked<void> revealInFileManager(std::u16string_view item, std::u16string_view folder) {
  ShellOpener opener;
  {
    std::lock_guard lock(gOpenerLock);
    opener = currentOpener();
  }
  if (opener) return opener(folder);
  if (showItemOnBus(item).empty()) return {};
  return runXdgOpen(folder);
}

Checked<void> shellOpenAvailable() {
  {
    std::lock_guard lock(gOpenerLock);
    if (currentOpener()) return {};
  }
  if (!findProgramOnPath(u"xdg-open").empty()) return {};
  return Refusal{u"xdg-open is not installed, so no file manager or other program can be started"};
}

ShellOpener setShellOpener(ShellOpener opener) {
  std::lock_guard lock(gOpenerLock);
  return std::exchange(currentOpener(), std::move(opener));
}

Checked<void> openWebAddress(int which) {
  const std::u16string address = productWebAddress(which);
  if (address.empty()) return Refusal{u"this build names no web address"};
  return shellOpen(address);
}

}  // namespace qv
