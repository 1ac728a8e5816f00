/*
 * Resolves the folders for the desktop integration from the environment, or from a sandbox below
 * the temporary folder when one is set. The sandbox name is the only shared state, and
 * gSandboxLock guards it. The three public folder functions ask for the sandbox first and read the
 * XDG settings only without one. Nothing is cached, so a change of sandbox or environment shows on
 * the next call.
 */
#include "os/integration/IntegrationPlaces.h"

#include <cstdlib>
#include <mutex>

#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kMaxSandboxName = 64;
constexpr std::uint64_t kMaxUserDirsBytes = 65'536;

std::mutex gSandboxLock;
std::optional<std::u16string> gSandboxName;

std::u16string homeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home == '/' ? utf8ToUtf16(home) : std::u16string();
}

std::u16string xdgFolder(const char* variable, std::u16string_view belowHome) {
  // A relative value is ignored as if the variable were unset, as the XDG base directory rules
  // demand. With HOME=/home/u and no XDG_DATA_HOME, the data folder is /home/u/.local/share.
  if (const char* xdg = std::getenv(variable); xdg != nullptr && *xdg == '/') return utf8ToUtf16(xdg);
  const std::u16string home = homeFolder();
  return home.empty() ? home : joinPath(home, belowHome);
}

std::u16string temporaryFolder() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/') return utf8ToUtf16(tmp);
  return u"/tmp";
}

// XDG_DESKTOP_DIR of user-dirs.dirs: "$HOME/..." or an absolute path in double quotes.
std::u16string userDesktopFolder() {
  const std::u16string home = homeFolder();
  const auto text =
      readFileBytes(joinPath(xdgFolder("XDG_CONFIG_HOME", u".config"), u"user-dirs.dirs"), kMaxUserDirsBytes);
  if (text) {
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    const std::size_t at = text->find(kKey);
    // The key counts only at the start of a line, so a commented "#XDG_DESKTOP_DIR=" is not taken
    // for the setting.
    if (at != std::string::npos && (at == 0 || (*text)[at - 1] == '\n')) {
      const std::size_t start = at + kKey.size();
      const std::size_t end = text->find('"', start);
      // Without a closing quote the value is empty, matches neither form below and leaves the
      // default. "$HOME/Schreibtisch" loses its first 6 characters and is joined to the home
      // folder.
      std::string value = text->substr(start, end == std::string::npos ? 0 : end - start);
      if (value.starts_with("$HOME/") && !home.empty()) return joinPath(home, utf8ToUtf16(value.substr(6)));
      if (value.starts_with('/') && value.find("..") == std::string::npos) return utf8ToUtf16(value);
    }
  }
  return home.empty() ? home : joinPath(home, u"Desktop");
}

// Expects gSandboxLock to be held by the caller. It must not lock by itself, because std::mutex is
// not recursive and the call would hang.
std::optional<std::u16string> sandboxFolderLocked() {
  if (!gSandboxName) return std::nullopt;
  return joinPath(joinPath(temporaryFolder(), u"Varnek-Sandbox"), *gSandboxName);
}

}  // namespace

bool isIntegrationSandboxName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxSandboxName) return false;
  // No separator is allowed, so the name stays a single path component and cannot lead out of the
  // sandbox's parent folder.
  for (const char16_t c : name) {
    const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                         c == u'.' || c == u'_' || c == u'-';
    if (!allowed) return false;
  }
  // "." and ".." would name the sandbox's parent folders.
  return name != u"." && name != u"..";
}

Status setIntegrationSandbox(std::u16string_view name) {
  if (!isIntegrationSandboxName(name))
    return makeError(ErrorKind::InvalidArgument,
                     "--internal-shell-sandbox expects 1 to 64 of A-Z a-z 0-9 . _ -");
  std::lock_guard lock(gSandboxLock);
  gSandboxName = std::u16string(name);
  return ok();
}

void clearIntegrationSandbox() {
  std::lock_guard lock(gSandboxLock);
  gSandboxName.reset();
}

std::optional<std::u16string> integrationSandboxFolder() {
  std::lock_guard lock(gSandboxLock);
  return sandboxFolderLocked();
}

std::optional<std::u16string> integrationSandboxName() {
  std::lock_guard lock(gSandboxLock);
  return gSandboxName;
}

std::u16string integrationConfigHome() {
  // The lock is already released here; the folder is a copy, so another thread changing the
  // sandbox cannot alter it halfway.
  if (auto sandbox = integrationSandboxFolder()) return joinPath(*sandbox, u"config");
  return xdgFolder("XDG_CONFIG_HOME", u".config");
}

std::u16string integrationDataHome() {
  if (auto sandbox = integrationSandboxFolder()) return joinPath(*sandbox, u"data");
  return xdgFolder("XDG_DATA_HOME", u".local/share");
}

std::u16string integrationDesktopFolder() {
  if (auto sandbox = integrationSandboxFolder()) return joinPath(*sandbox, u"Desktop");
  return userDesktopFolder();
}

Status mayChangeWindows(std::u16string_view path, const char* refusedContext) {
  // Any classification other than Allowed ends in the same ForensicRefused error, with the
  // caller's text as its context.
  if (classifyOutputPlace(OutputKind::Shell, path) == OutputPlace::Allowed) return ok();
  return makeError(ErrorKind::ForensicRefused, refusedContext);
}

}  // namespace qv
