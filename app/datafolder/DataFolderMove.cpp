/*
 * Moves the data in two stages. While the window is open, the target is checked and the request is
 * parked in a lock-guarded slot; after it has closed, the request is taken, the files are copied,
 * the new folder is recorded as the choice, and the program can be started again. The choice is
 * written after the copy has succeeded, so a failure at either step leaves the old folder in use.
 * The source files are read and never removed.
 */
#include "app/datafolder/DataFolderMove.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "app/datafolder/DataFolderChoice.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/system/DetachedProcess.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Room kept free on the target's drive beyond the data itself.
constexpr std::uint64_t kSpareBytes = 16ull << 20;

// Guards gMove, which holds at most one pending move; a later request replaces an earlier one.
std::mutex gMoveLock;
std::optional<DataFolderMove> gMove;

fs::path fsPath(std::u16string_view path) {
  return fs::path(utf16ToUtf8(path));
}

// The choice file stays with the default folder: the new folder never holds one.
std::u16string skippedFile(const DataPaths& paths) {
  return paths.choiceFile;
}

// An empty skip path skips nothing. Otherwise the paths are compared as written, without asking
// the file system whether they name the same file.
bool isSkipped(const fs::path& path, std::u16string_view skipFile) {
  return !skipFile.empty() && path == fsPath(skipFile);
}

// Removes what a failed copy made, newest first, and only that.
void removeMade(const std::vector<fs::path>& made) {
  // Folders are recorded before their contents, so going backwards empties each one before its
  // turn. fs::remove takes only empty folders, so one that has gained a foreign file stays.
  for (auto entry = made.rbegin(); entry != made.rend(); ++entry) {
    std::error_code ignored;
    fs::remove(*entry, ignored);
  }
}

}  // namespace

// A check ahead of the copy, which writes nothing. It compares top-level names only, because a
// free top-level name means that nothing below it can clash either.
Checked<void> checkDataFolderMove(const DataPaths& paths, std::u16string_view target) {
  std::error_code failed;
  std::uint64_t bytes = 0;
  for (fs::directory_iterator it(fsPath(paths.dataFolder), failed), end; !failed && it != end;
       it.increment(failed)) {
    if (isSkipped(it->path(), skippedFile(paths))) continue;
    std::error_code taken;
    // symlink_status does not follow links, so even a dangling link in the target counts as a
    // taken name.
    if (fs::exists(fs::symlink_status(fsPath(target) / it->path().filename(), taken)))
      return Refusal{u"This folder already holds \"" + utf8ToUtf16(it->path().filename().string()) +
                     u"\" - choose an empty folder to move Varnek's data into."};
  }
  if (failed) return Refusal{u"Varnek's data folder cannot be read: " + utf8ToUtf16(failed.message()) + u"."};
  // A second walk adds up the file sizes at every depth. The choice file is counted too, although
  // the copy skips it.
  for (fs::recursive_directory_iterator it(fsPath(paths.dataFolder), failed), end; !failed && it != end;
       it.increment(failed))
    if (it->is_regular_file(failed) && !failed) bytes += it->file_size(failed);
  if (failed) return Refusal{u"Varnek's data folder cannot be read: " + utf8ToUtf16(failed.message()) + u"."};
  const fs::space_info room = fs::space(fsPath(target), failed);
  // With 100 MiB of data, 116 MiB must be available. When the free space cannot be read, the move
  // is not refused here, and a full drive shows up as a failed copy.
  if (!failed && room.available < bytes + kSpareBytes)
    return Refusal{format(u"This drive has {} free; Varnek's data takes {}.", formatByteSize(room.available),
                          formatByteSize(bytes))};
  return {};
}

constexpr fs::perms kOthersRights = fs::perms::group_all | fs::perms::others_all;

Checked<CopiedData> copyDataFolder(std::u16string_view from, std::u16string_view to,
                                   std::u16string_view skipFile) {
  const fs::path source = fsPath(from);
  const fs::path target = fsPath(to);
  CopiedData copied;
  std::vector<fs::path> made;
  std::error_code failed;
  // The single way out on failure: it first removes what was made so far, then reports the cause
  // with the path. The error code is taken by value, so callers can pass the shared one.
  const auto fail = [&](const fs::path& where, std::error_code why) -> Checked<CopiedData> {
    removeMade(made);
    return Refusal{errorText(errorFromCode(why.value(), "copy the data folder")) + u" (" +
                   utf8ToUtf16(where.string()) + u")"};
  };
  // Symbolic links are not followed: a link inside the data folder is not Varnek's data.
  for (fs::recursive_directory_iterator it(source, failed), end; !failed && it != end; it.increment(failed)) {
    if (isSkipped(it->path(), skipFile)) continue;
    // The path below the source is rebuilt below the target: with source /a and target /b,
    // /a/x/y.txt goes to /b/x/y.txt. The walk gives a folder before its contents, so the parent is
    // already there.
    const fs::path place = target / fs::relative(it->path(), source, failed);
    if (failed) return fail(it->path(), failed);
    const fs::file_status status = it->symlink_status(failed);
    if (failed) return fail(it->path(), failed);
    if (fs::is_directory(status)) {
      // create_directory returns false without an error when the folder already exists, so that
      // case gets its own error code.
      if (!fs::create_directory(place, failed))
        return fail(place, failed ? failed : std::make_error_code(std::errc::file_exists));
      // Recorded before the permissions change, so a failure there still removes the folder.
      made.push_back(place);
      // The data folder's own are its user's alone, whatever the umask.
      fs::permissions(place, kOthersRights, fs::perm_options::remove, failed);
      if (failed) return fail(place, failed);
    } else if (fs::is_regular_file(status)) {
      // copy_options::none refuses a target that exists: nothing of the user's is replaced.
      if (!fs::copy_file(it->path(), place, fs::copy_options::none, failed)) return fail(place, failed);
      made.push_back(place);
      // Group and other bits are taken away and the owner's are kept: a file with 0644 becomes
      // 0600, and a folder with 0755 becomes 0700.
      fs::permissions(place, kOthersRights, fs::perm_options::remove, failed);
      if (failed) return fail(place, failed);
      const std::uintmax_t size = fs::file_size(it->path(), failed);
      // Comparing sizes catches a short copy that reported no error; io_error then stands in for
      // the missing code. Contents are not compared.
      if (failed || fs::file_size(place, failed) != size || failed)
        return fail(place, failed ? failed : std::make_error_code(std::errc::io_error));
      ++copied.files;
      copied.bytes += size;
    }
  }
  if (failed) return fail(source, failed);
  return copied;
}

void requestDataFolderMove(DataFolderMove move) {
  const std::lock_guard lock(gMoveLock);
  gMove = std::move(move);
}

std::optional<DataFolderMove> takeDataFolderMove() {
  const std::lock_guard lock(gMoveLock);
  // Taking empties the slot under the same lock, so a second call gets nothing and the move cannot
  // run twice.
  return std::exchange(gMove, std::nullopt);
}

// Meant to run after the window has closed, because files written to the old folder during or
// after the copy would be missing from the new one.
DataFolderMoveOutcome performDataFolderMove(const DataFolderMove& move) {
  const DataPaths& paths = move.paths;
  const std::u16string kept =
      u" Varnek starts again with the data folder it used (" + paths.dataFolder + u").";
  const Checked<CopiedData> copied = copyDataFolder(paths.dataFolder, move.target, skippedFile(paths));
  if (!copied) return {false, u"Varnek's data was not moved: " + copied.problem() + u"." + kept};
  if (Status chosen = chooseDataFolder(paths, move.target); !chosen) {
    // Without the choice the copy would only take room: it goes again.
    std::error_code ignored;
    // The names come from the old folder, not the target. The copy would have failed on a name
    // already taken there, so these entries are the copy's own and anything else in the target
    // stays.
    for (fs::directory_iterator it(fsPath(paths.dataFolder), ignored), end; !ignored && it != end;
         it.increment(ignored))
      if (!isSkipped(it->path(), skippedFile(paths)))
        fs::remove_all(fsPath(move.target) / it->path().filename(), ignored);
    return {false, u"Varnek's data was not moved: the new folder could not be chosen (" +
                       errorText(chosen.error()) + u")." + kept};
  }
  appLog(LogCategory::Application,
         format(u"Data folder moved: {} files ({}) copied from {}", copied->files,
                formatByteSize(copied->bytes), paths.dataFolder),
         move.target);
  return {true, format(u"Varnek's data is in {} now ({} files, {}). The old folder keeps its copy until you "
                       u"remove it: {}",
                       move.target, copied->files, formatByteSize(copied->bytes), paths.dataFolder)};
}

Result<std::uint32_t> startVarnekAgain(const DataFolderMove& move) {
  // The arguments go to the new process as they are: no shell reads them.
  std::vector<std::string> arguments = {utf16ToUtf8(move.paths.executablePath)};
  // The product's own scope is the default and needs no argument; another scope is passed on so
  // that the new process joins the same one.
  if (!move.scope.empty() && move.scope != u"Varnek") {
    arguments.emplace_back("--internal-instance-scope");
    arguments.push_back(utf16ToUtf8(move.scope));
  }
  return sys::startDetachedProcess(std::move(arguments), "start Varnek again");
}

}  // namespace qv::app
