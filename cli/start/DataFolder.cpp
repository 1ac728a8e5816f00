/*
 * Finds the program's own path and decides which folder holds its data: `data` beside the program
 * in portable mode, else the folder named in the choice file, else `Varnek` under the user's local
 * data folder. The choice file stays in the default folder, so it is found wherever the data has
 * gone. resolveDataPaths supplies the local data folder, resolveDataFolder fills a DataPaths from
 * it, and dataFilePath turns that into single locations.
 */
#include "cli/start/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/run/PathChecks.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"
#include "sources/file/PathHelpers.h"

namespace qv::app {
namespace {

constexpr std::uint64_t kMaxChoiceFileBytes = 65'536;

std::u16string localDataFolder() {
  // A relative or empty value is passed over, as it would make the data folder depend on the
  // current folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return utf8ToUtf16(xdg);
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? joinPath(utf8ToUtf16(home), u".local/share") : std::u16string();
}

}  // namespace

std::u16string ownExecutablePath() {
  std::string buffer(512, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long path without an error and adds no terminator, so a full buffer may hold
    // only part of it. A path of exactly 512 bytes is therefore read again with 1024.
    if (static_cast<std::size_t>(length) < buffer.size())
      return utf8ToUtf16(std::string_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string readDataFolderChoice(std::u16string_view choiceFile) {
  const auto bytes = readFileBytes(choiceFile, kMaxChoiceFileBytes);
  // A choice file that is missing or cannot be read counts as no choice.
  if (!bytes) return {};
  std::string_view text = *bytes;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  // Only the first line counts; without a line break find_first_of gives npos and the whole text
  // stays. "  /data/varnek/ \n" ends up as "/data/varnek".
  text = text.substr(0, text.find_first_of("\r\n"));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return std::u16string(trimTrailingSeparators(utf8ToUtf16(text)));
}

// The refusals run from the form of the path to its place and then to what is on disk, so nothing
// is created for a path that is relative or on a network. A folder created here stays even if the
// write check after it fails.
Checked<void> checkDataFolder(std::u16string_view folder, bool mayCreate) {
  if (folder.empty() || folder.front() != u'/') {
    return Refusal{u"Choose a folder on a local disk (a full path such as /data/varnek)."};
  }
  if (classifyPathLocation(folder) == PathLocation::Network) {
    return Refusal{u"Network shares cannot hold Varnek's data - choose a folder on a local disk."};
  }
  if (pathExists(folder) && !isExistingFolder(folder)) return Refusal{u"This is a file, not a folder."};
  if (!isExistingFolder(folder)) {
    if (!mayCreate) return Refusal{u"This folder is not there."};
    if (!ensureDirectory(folder)) return Refusal{u"Varnek cannot create this folder."};
  }
  // Without `mayCreate` only the permission is asked for.
  const bool writable =
      mayCreate ? isFolderWritable(folder) : ::access(nativePath(folder).c_str(), W_OK) == 0;
  if (!writable) return Refusal{u"Varnek cannot write in this folder."};
  return {};
}

DataPaths resolveDataFolder(std::u16string_view executablePath, std::u16string_view localDataFolder,
                            bool portable, bool checkWritable, bool writeTest) {
  DataPaths paths;
  paths.executablePath = executablePath;
  paths.executableFolder = parentPath(executablePath);
  // A marker file beside the program has the same effect as the `portable` argument.
  paths.portable = portable || pathExists(joinPath(paths.executableFolder, kPortableMarkerName));
  paths.defaultDataFolder = joinPath(localDataFolder, u"Varnek");
  paths.dataFolder = paths.portable ? joinPath(paths.executableFolder, u"data") : paths.defaultDataFolder;

  // Kept back until the folder finally used has been checked, because a folder that cannot be
  // written is the more urgent message.
  std::u16string pending;
  if (!paths.portable) {
    // Set only here, so portable mode neither reads a choice nor offers a file to store one.
    paths.choiceFile = joinPath(paths.defaultDataFolder, u"data-folder.txt");
    const std::u16string chosen = readDataFolderChoice(paths.choiceFile);
    if (!chosen.empty()) {
      // The chosen folder may be created only when both flags are set; otherwise one that is not
      // there is refused and the default stays in use.
      if (const Checked<void> usable = checkDataFolder(chosen, checkWritable && writeTest); !usable) {
        pending = u"The chosen data folder cannot be used (" + usable.problem() + u"): " + chosen +
                  u" - using " + paths.defaultDataFolder + u" for now.";
      } else {
        paths.dataFolder = chosen;
        paths.chosenFolderInUse = true;
      }
    }
  }

  // The write test makes one level only; on a first start even ~/.local/share may be missing.
  if (checkWritable) {
    (void)ensureDirectory(paths.dataFolder);  // a failure shows in the write test
    // Log text, settings and the token live there: the folder is its user's alone.
    (void)keepFolderPrivate(paths.dataFolder);
  }
  // The cheaper check asks with the effective user's rights, and for search permission too, since
  // files in a folder cannot be reached without it. With `checkWritable` off the result is false
  // without a test, and `problem` stays empty.
  paths.writable = checkWritable && (writeTest ? isFolderWritable(paths.dataFolder)
                                               : ::faccessat(AT_FDCWD, nativePath(paths.dataFolder).c_str(),
                                                             W_OK | X_OK, AT_EACCESS) == 0);
  if (checkWritable) {
    if (!paths.writable) {
      paths.problem = (paths.portable ? u"The portable data folder is not writable: "
                                      : u"The settings folder is not writable: ") +
                      paths.dataFolder;
    } else {
      paths.problem = pending;
    }
  }
  paths.settingsFile = joinPath(paths.dataFolder, u"settings.ini");
  paths.recentFile = joinPath(paths.dataFolder, u"recent.txt");
  paths.alertHistoryFile = joinPath(paths.dataFolder, u"alerts.jsonl");
  paths.workspaceFile = joinPath(paths.dataFolder, u"workspace.json");
  return paths;
}

DataPaths resolveDataPaths(std::u16string_view executablePath, bool portable, bool checkWritable,
                           bool writeTest) {
  return resolveDataFolder(executablePath, localDataFolder(), portable, checkWritable, writeTest);
}

std::u16string temporaryEvidencePackagesFolder() {
  return joinPath(varnekTemporaryFolder(), u"Evidence Packages");
}

// The numbers are a contract with dataItemIndex, so a new location needs a new number rather than
// a shift of the others. 11 and 14 lie in the temporary folder, not the data folder; an unknown
// number gives an empty path.
std::u16string dataFilePath(const DataPaths& paths, int index) {
  switch (index) {
    case 0:
      return paths.dataFolder;
    case 1:
      return paths.settingsFile;
    case 2:
      return paths.workspaceFile;
    case 3:
      return paths.recentFile;
    case 4:
      return joinPath(paths.dataFolder, u"Alerts");
    case 5:
      return paths.alertHistoryFile;
    case 6:
      return joinPath(paths.dataFolder, u"Incidents");
    case 7:
      return joinPath(paths.dataFolder, u"Formats");
    case 8:
      return joinPath(paths.dataFolder, u"Searches");
    case 9:
      return joinPath(paths.dataFolder, u"metric-sets.json");
    case 10:
      return joinPath(paths.dataFolder, u"logs");
    case 11:
      return joinPath(varnekTemporaryFolder(), u"Evidence");
    case 12:
      return joinPath(paths.dataFolder, u"Evidence");
    case 13:
      return joinPath(paths.dataFolder, u"Pinned Searches");
    case 14:
      return joinPath(varnekTemporaryFolder(), u"Archive");
    case 15:
      return joinPath(paths.dataFolder, u"jobs.jsonl");
    case 16:
      return joinPath(paths.dataFolder, u"ai-data-protection.json");
    default:
      return {};
  }
}

// Maps item numbers to the indexes of dataFilePath in runs: 36 to 46 give 0 to 10, and 48 to 50
// give 11 to 13. Item 47 has no index, and no item gives index 14, which is why 51 and 52 are
// mapped singly.
std::optional<int> dataItemIndex(int itemNumber) {
  if (itemNumber >= 36 && itemNumber <= 46) return itemNumber - 36;
  if (itemNumber >= 48 && itemNumber <= 50) return itemNumber - 37;
  if (itemNumber == 51) return 15;
  if (itemNumber == 52) return 16;
  return std::nullopt;
}

}  // namespace qv::app
