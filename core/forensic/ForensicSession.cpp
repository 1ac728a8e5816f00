#include "core/forensic/ForensicSession.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "core/forensic/ForensicOutputRoot.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

std::u16string normalFolder(std::u16string_view folder) {
  if (folder.empty()) return {};
  return std::u16string(trimTrailingSeparators(absolutePath(folder)));
}

std::u16string absoluteEnvFolder(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return normalFolder(utf8ToUtf16(value));
}

// Where this user's temporary files go: the private runtime folder when the desktop session has one,
// else $TMPDIR, else /tmp.
std::u16string userTempFolder() {
  if (std::u16string folder = absoluteEnvFolder("XDG_RUNTIME_DIR"); !folder.empty()) return folder;
  if (std::u16string folder = absoluteEnvFolder("TMPDIR"); !folder.empty()) return folder;
  return u"/tmp";
}

// The rest of `path` after `folder` without leading slashes, "." for the folder itself.
std::u16string relativeTo(std::u16string_view path, std::u16string_view folder) {
  std::u16string_view rest = path.substr(std::min(path.size(), trimTrailingSeparators(folder).size()));
  while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
  return rest.empty() ? std::u16string(u".") : std::u16string(rest);
}

// The data folder holding `target`, unless the output root lies inside that folder and takes the target
// itself: Varnek's own state is never written, also when the root holds the data folder (the home folder
// as the root).
const std::u16string* ownDataFolderOf(const ForensicSession& session, std::u16string_view target) {
  for (const std::u16string& folder : session.dataFolders) {
    if (!isPathWithin(target, folder)) continue;
    // A root that is the data folder itself takes nothing from it: its files are all Varnek's own.
    const auto strictlyInside = [&](const std::u16string& root) {
      return root != folder && isPathWithin(root, folder);
    };
    const bool rootInside = session.hasOutputRoot && (strictlyInside(session.outputRoot) ||
                                                      strictlyInside(session.outputRootResolved));
    if (rootInside &&
        (isPathWithin(target, session.outputRoot) || isPathWithin(target, session.outputRootResolved)))
      return nullptr;
    return &folder;
  }
  return nullptr;
}

constexpr std::u16string_view kMemoryOnlyReason =
    u"Forensic Mode (memory only): nothing is saved on this computer - start Varnek with --output-root "
    u"<folder> to save Evidence and reports there";

}  // namespace

ForensicSession& forensicSession() {
  static ForensicSession session;
  return session;
}

std::u16string_view outputModeName(PersistenceMode mode) {
  switch (mode) {
    case PersistenceMode::Normal:
      return u"normal";
    case PersistenceMode::MemoryOnly:
      return u"memoryOnly";
    case PersistenceMode::RestrictedOutput:
      return u"restrictedOutput";
  }
  return u"normal";
}

void startForensicSession(PersistenceMode mode, const std::optional<OutputRootPair>& root,
                          std::u16string_view dataFolder, std::u16string_view defaultDataFolder) {
  ForensicSession& session = forensicSession();
  std::lock_guard guard(session.lock);
  session.mode = mode;
  session.hasOutputRoot = mode == PersistenceMode::RestrictedOutput && root.has_value();
  session.outputRoot = session.hasOutputRoot ? root->fullPath : std::u16string();
  session.outputRootResolved = session.hasOutputRoot ? root->resolvedPath : std::u16string();
  session.dataFolders.clear();
  for (std::u16string_view folder : {dataFolder, defaultDataFolder}) {
    if (std::u16string full = normalFolder(folder); !full.empty()) session.dataFolders.push_back(full);
  }
  session.tempFolder = userTempFolder();
  session.varnekTempFolder = normalFolder(varnekTemporaryFolder());
  session.writeLog = ForensicWriteLog{};
  session.active = mode != PersistenceMode::Normal;
}

OutputPlace classifyOutputPlace(OutputKind kind, std::u16string_view path) {
  const ForensicSession& session = forensicSession();
  if (!session.active) return OutputPlace::Allowed;
  if (kind == OutputKind::Registry || kind == OutputKind::Shell) {
    recordForensicWrite(kind, OutputPlace::Refused,
                        kind == OutputKind::Registry ? u"Desktop integration" : u"Menu entry tasks", path);
    return OutputPlace::Refused;
  }
  const std::u16string target(trimTrailingSeparators(absolutePath(path)));
  if (const std::u16string* own = ownDataFolderOf(session, target)) {
    recordForensicWrite(kind, OutputPlace::KeptInMemory, u"Varnek data folder", relativeTo(target, *own));
    return OutputPlace::KeptInMemory;
  }
  if (session.hasOutputRoot && checkBelowOutputRoot({session.outputRoot, session.outputRootResolved}, path)) {
    return OutputPlace::Allowed;
  }
  if (!session.tempFolder.empty() && isPathWithin(target, session.tempFolder)) {
    recordForensicWrite(kind, OutputPlace::Refused, u"TEMP", relativeTo(target, session.tempFolder));
  } else {
    recordForensicWrite(kind, OutputPlace::Refused,
                        session.hasOutputRoot ? u"outside the output root" : u"elsewhere", target);
  }
  return OutputPlace::Refused;
}

Checked<void> checkForensicOutput(std::u16string_view path) {
  const ForensicSession& session = forensicSession();
  if (!session.active) return {};
  const std::u16string target(trimTrailingSeparators(absolutePath(path)));
  std::u16string reason;
  if (!session.hasOutputRoot) {
    reason = kMemoryOnlyReason;
  } else if (ownDataFolderOf(session, target) != nullptr) {
    // An export over Varnek's own files would be kept in memory by the gate and so never reach the disk.
    reason =
        u"Forensic Mode: output is restricted to " + session.outputRoot + u" (not Varnek's own data folder)";
  } else if (auto below = checkBelowOutputRoot({session.outputRoot, session.outputRootResolved}, path);
             below) {
    return {};
  } else {
    reason = below.problem();
  }
  recordForensicWrite(OutputKind::File, OutputPlace::Refused,
                      session.hasOutputRoot ? u"outside the output root" : u"output (memory only)", target);
  return Refusal{std::move(reason)};
}

void recordForensicWrite(OutputKind kind, OutputPlace disposition, std::u16string_view what,
                         std::u16string_view where) {
  const std::int64_t now = preciseNow();
  ForensicSession& session = forensicSession();
  std::lock_guard guard(session.lock);
  ForensicWriteLog& log = session.writeLog;
  // An item the session needed and removes at exit (the instance lock, the request socket) is listed,
  // but it is neither kept in memory nor refused.
  if (disposition != OutputPlace::Allowed) {
    ++log.total;
    ++(disposition == OutputPlace::KeptInMemory ? log.keptInMemory : log.refused);
  }
  for (ForensicWriteEntry& entry : log.entries) {
    if (entry.kind == kind && entry.disposition == disposition && entry.what == what &&
        entry.where == where) {
      ++entry.count;
      entry.lastSeen = now;
      return;
    }
  }
  if (log.entries.size() >= kMaxForensicWriteEntries) {
    log.overflow = true;
    return;
  }
  log.entries.push_back(
      ForensicWriteEntry{kind, disposition, std::u16string(what), std::u16string(where), 1, now, now});
}

ForensicWriteLog forensicWriteSnapshot() {
  ForensicSession& session = forensicSession();
  std::lock_guard guard(session.lock);
  return session.writeLog;
}

bool isInDataFolder(std::u16string_view path) {
  const ForensicSession& session = forensicSession();
  if (session.dataFolders.empty() || path.empty()) return false;
  const std::u16string target(trimTrailingSeparators(absolutePath(path)));
  for (const std::u16string& folder : session.dataFolders)
    if (isPathWithin(target, folder)) return true;
  return false;
}

std::u16string varnekTemporaryFolder() {
  if (std::u16string runtime = absoluteEnvFolder("XDG_RUNTIME_DIR"); !runtime.empty())
    return joinPath(runtime, u"Varnek");
  std::u16string base = absoluteEnvFolder("TMPDIR");
  if (base.empty()) base = u"/tmp";
  return joinPath(base, u"Varnek-" + utf8ToUtf16(std::to_string(::getuid())));
}

bool isInPrivateFolder(std::u16string_view path) {
  if (isInDataFolder(path)) return true;
  const ForensicSession& session = forensicSession();
  if (session.varnekTempFolder.empty() || path.empty()) return false;
  return isPathWithin(trimTrailingSeparators(absolutePath(path)), session.varnekTempFolder);
}

bool leadsIntoDataFolder(std::u16string_view resolvedPath) {
  if (isInDataFolder(resolvedPath)) return true;
  for (const std::u16string& folder : forensicSession().dataFolders) {
    char buffer[PATH_MAX];
    if (::realpath(nativePath(folder).c_str(), buffer) == nullptr) continue;
    if (isPathWithin(resolvedPath, utf8ToUtf16(buffer))) return true;
  }
  return false;
}

}  // namespace qv
