/*
 * Finds external programs on PATH and runs them without a shell, blocking the calling thread until
 * they end or time runs out. The child is started with posix_spawn and then polled, because
 * waitpid has no timeout of its own. The database refresh is built on this and ignores the result.
 */
#include "os/integration/DesktopTools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

// POSIX leaves it to the program to declare this variable; it hands the child the current
// environment.
extern char** environ;

namespace qv {
namespace {

constexpr auto kToolWait = std::chrono::seconds(10);
constexpr auto kToolPoll = std::chrono::milliseconds(20);

}  // namespace

std::u16string findProgramOnPath(std::u16string_view program) {
  const char* path = std::getenv("PATH");
  // A name with a slash could lead out of the PATH folders, so it finds nothing.
  if (path == nullptr || program.empty() || program.find(u'/') != std::u16string_view::npos) return {};
  std::string_view folders(path);
  while (!folders.empty()) {
    const std::size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    // Only absolute folders: a relative one would find a program of the current folder.
    if (folder.empty() || folder.front() != '/') continue;
    const std::u16string candidate = joinPath(utf8ToUtf16(folder), program);
    struct stat info {};
    // The regular file test is needed because directories usually pass the X_OK check too.
    if (::stat(utf16ToUtf8(candidate).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(utf16ToUtf8(candidate).c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

bool runDesktopTool(std::u16string_view program, const std::vector<std::u16string>& arguments) {
  const std::u16string found = findProgramOnPath(program);
  if (found.empty()) return false;
  std::vector<std::string> texts{utf16ToUtf8(found)};
  for (const std::u16string& argument : arguments) texts.push_back(utf16ToUtf8(argument));
  std::vector<char*> argv;
  // The pointers are taken only once texts is complete: a later push_back could move the strings
  // and leave argv dangling.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // The tool's chatter is not the program's output.
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // Returns the error number itself instead of setting errno, so 0 means started.
  const int failed = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + kToolWait;
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    // Death by a signal counts as failure, like a nonzero exit code.
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      // The killed child must still be waited for, or it would remain as a zombie.
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(kToolPoll);
  }
}

void refreshDesktopDatabase(std::u16string_view applicationsFolder) {
  runDesktopTool(u"update-desktop-database", {u"-q", std::u16string(applicationsFolder)});
}

}  // namespace qv
