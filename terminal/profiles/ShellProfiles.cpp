#include "terminal/profiles/ShellProfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "terminal/session/ForensicShellStart.h"
#include "terminal/session/LaunchText.h"

namespace qv {
namespace {

constexpr std::u16string_view kPowerShellName = u"PowerShell 7";

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string realPathOf(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

std::u16string baseName(std::u16string_view path) {
  const auto slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Shells that only refuse a login are no shells to offer.
bool isRefusingShell(std::u16string_view name) {
  return name == u"nologin" || name == u"false";
}

std::u16string nameOfShell(std::u16string_view path) {
  std::u16string name = baseName(path);
  return name == u"pwsh" ? std::u16string(kPowerShellName) : name;
}

bool hasName(const std::vector<ShellProfile>& list, std::u16string_view name) {
  for (const auto& profile : list) {
    if (profile.name == name) return true;
  }
  return false;
}

std::u16string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? utf8ToUtf16(value) : std::u16string();
}

std::vector<char*> pointersOf(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Starts argv detached from the program: a session of its own, reaped at once through a middle child.
// Success is reported only once the program runs: a failed chdir or exec sends its errno back through a
// pipe that a successful exec closes.
Status spawnDetached(std::vector<std::string> argv, const std::string& folder,
                     std::vector<std::string> environment, const char* context) {
  auto pointers = pointersOf(argv);
  auto environmentPointers = pointersOf(environment);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return lastError(context);
  const pid_t middle = ::fork();
  if (middle < 0) {
    const Error error = lastError(context);
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (middle == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0) {
      const int code = errno;
      [[maybe_unused]] const auto written = ::write(report[1], &code, sizeof code);
      ::_exit(127);
    }
    if (program != 0) ::_exit(0);
    if (folder.empty() || ::chdir(folder.c_str()) == 0)
      ::execve(pointers[0], pointers.data(), environmentPointers.data());
    const int code = errno;
    [[maybe_unused]] const auto written = ::write(report[1], &code, sizeof code);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof code)) return errorFromCode(code, context);
  return ok();
}

Status launchInOwnWindow(const ProgramLaunch& launch, std::vector<std::string> prefix, const char* context) {
  const std::u16string emulator = findProgram(u"x-terminal-emulator", environmentText("PATH"));
  if (emulator.empty()) return makeError(ErrorKind::NotFound, "x-terminal-emulator");
  std::vector<std::string> argv{utf16ToUtf8(emulator), "-e"};
  for (auto& word : prefix) argv.push_back(std::move(word));
  std::vector<std::string> program = launchArguments(launch);
  std::optional<bool> historyInMemory;
  if (forensicSession().active) {
    // Another terminal may not hand a descriptor on: only a shell that takes its settings as an
    // argument keeps its history in memory there.
    ForensicShellStart start = forensicShellStart(std::move(program), false);
    program = std::move(start.argv);
    historyInMemory = start.historyInMemory;
  }
  for (auto& word : program) argv.push_back(std::move(word));
  const std::string folder = isUsableWorkingDirectory(launch.workingDirectory)
                                 ? utf16ToUtf8(launch.workingDirectory)
                                 : std::string();
  Status started = spawnDetached(std::move(argv), folder, launchEnvironment(false), context);
  // Only a shell that started has a history to speak of.
  if (started && historyInMemory) recordShellHistory(launch.executable, *historyInMemory);
  return started;
}

}  // namespace

ShellSources ShellSources::fromSystem() {
  ShellSources sources;
  sources.loginShell = environmentText("SHELL");
  sources.searchPath = environmentText("PATH");
  return sources;
}

bool isExistingFile(std::u16string_view path) {
  struct stat info {};
  return !path.empty() && ::stat(utf16ToUtf8(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::u16string findProgram(std::u16string_view name, std::u16string_view searchPath) {
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    auto end = searchPath.find(u':', start);
    if (end == std::u16string_view::npos) end = searchPath.size();
    const std::u16string_view folder = searchPath.substr(start, end - start);
    if (!folder.empty() && folder.front() == u'/') {
      std::u16string candidate = std::u16string(folder) + u"/" + std::u16string(name);
      if (isExecutableFile(utf16ToUtf8(candidate))) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::vector<ShellProfile> detectShells(const std::vector<CustomTerminalProfile>& custom,
                                       const ShellSources& sources) {
  std::vector<ShellProfile> list;
  std::vector<std::string> seenPaths;
  const bool canElevate = !findProgram(u"pkexec", sources.searchPath).empty();
  auto addShell = [&](std::u16string_view path) {
    const std::string utf8 = utf16ToUtf8(path);
    if (path.empty() || path.front() != u'/' || !isExecutableFile(utf8)) return;
    const std::u16string name = nameOfShell(path);
    const std::string real = realPathOf(utf8);
    if (isRefusingShell(baseName(path)) || hasName(list, name)) return;
    if (std::find(seenPaths.begin(), seenPaths.end(), real) != seenPaths.end()) return;
    seenPaths.push_back(real);
    ShellProfile profile;
    profile.name = name;
    profile.launch.executable = std::u16string(path);
    profile.kind = ShellKind::shell;
    profile.elevatable = canElevate;
    list.push_back(std::move(profile));
  };
  addShell(sources.loginShell);
  std::ifstream shells(utf16ToUtf8(sources.shellsFile));
  for (std::string line; std::getline(shells, line);) {
    if (line.empty() || line.front() == '#') continue;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    addShell(utf8ToUtf16(line));
  }
  if (const std::u16string ssh = findProgram(u"ssh", sources.searchPath);
      !ssh.empty() && !hasName(list, u"SSH")) {
    ShellProfile profile;
    profile.name = u"SSH";
    profile.launch.executable = ssh;
    profile.kind = ShellKind::ssh;
    profile.needsDestination = true;
    list.push_back(std::move(profile));
  }
  for (const auto& own : custom) {
    // Only a file with the execute bit can be started; anything else would end at once with code 126.
    if (!isValidShellProfile(own) || !isExecutableFile(utf16ToUtf8(own.executable)) ||
        hasName(list, own.name))
      continue;
    ShellProfile profile;
    profile.name = own.name;
    profile.launch.executable = own.executable;
    profile.launch.extraArguments = own.arguments;
    profile.kind = own.external ? ShellKind::external : ShellKind::custom;
    profile.ownWindow = own.external;
    list.push_back(std::move(profile));
  }
  return list;
}

std::vector<ShellProfile> detectShells(const std::vector<CustomTerminalProfile>& custom) {
  return detectShells(custom, ShellSources::fromSystem());
}

std::u16string shellShortName(std::u16string_view profileName) {
  if (profileName == kPowerShellName) return u"pwsh";
  if (profileName.empty()) return u"Terminal";
  return std::u16string(profileName);
}

std::u16string shellForSetting(std::uint8_t profileSetting) {
  // Linux has one PowerShell, pwsh, for both PowerShell values; the last value asks for the system shell, sh.
  if (profileSetting == 1 || profileSetting == 2) return std::u16string(kPowerShellName);
  return profileSetting == 3 ? std::u16string(u"sh") : std::u16string();
}

Status launchExternal(const ProgramLaunch& launch) {
  if (launch.executable.empty()) return makeError(ErrorKind::InvalidArgument, "launchExternal: executable");
  return launchInOwnWindow(launch, {}, "launchExternal");
}

Status launchElevated(const ProgramLaunch& launch) {
  if (launch.executable.empty()) return makeError(ErrorKind::InvalidArgument, "launchElevated: executable");
  const std::u16string pkexec = findProgram(u"pkexec", environmentText("PATH"));
  if (pkexec.empty()) return makeError(ErrorKind::NotFound, "launchElevated: pkexec");
  return launchInOwnWindow(launch, {utf16ToUtf8(pkexec)}, "launchElevated");
}

}  // namespace qv
