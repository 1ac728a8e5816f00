/*
 * Turns the recent lists into the text of recent.txt and saves them by a three-way merge.
 * saveRecentList takes the lock, cuts the lists in memory to the limits, merges the file's entries
 * into them, writes the result and then moves the base forward. The caller's `state` is changed in
 * place and carries the base from one save to the next.
 */
#include "app/recent/RecentListSave.h"

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/settings/ConfigLock.h"
#include "core/settings/RecentItemLines.h"

namespace qv {

namespace {
constexpr std::uint64_t kMaxRecentFileBytes = 16ull << 20;

RecentList withLimit(const RecentList& list, std::uint64_t limit) {
  // A limit of 0 counts as 1, as it does when the window first reads the file.
  RecentList limited(limit == 0 ? 1 : limit);
  limited.assign(list.items());
  return limited;
}
}  // namespace

std::string writeRecentLists(const RecentLists& lists) {
  // The header is written even when both lists are empty, so a cleared file isn't an empty one.
  std::string text(kRecentHeaderLine);
  text.push_back('\n');
  text += writeRecentItemLines("file", lists.files.items());
  text += writeRecentItemLines("folder", lists.folders.items());
  return text;
}

RecentLists withSettingsLimits(const RecentLists& lists, const Settings& settings) {
  return RecentLists{withLimit(lists.files, settings.privacy.recentFilesLimit),
                     withLimit(lists.folders, settings.privacy.recentFoldersLimit)};
}

namespace app {

RecentSaveOutcome saveRecentList(RecentListState& state, const Settings& settings,
                                 const RecentSaveRequest& request) {
  RecentSaveOutcome outcome;
  // Returns before the folder is made or the lock is taken, with neither `written` nor `postponed`
  // set, so the caller doesn't retry.
  if (request.safeMode) return outcome;
  // A failure to create the folder shows up as the write's failure below.
  (void)ensureDirectory(request.dataFolder);
  // Writing without the lock could lose what the other process is writing at this moment; at exit,
  // not writing loses this window's lists for certain.
  HeldMutex lock = acquireConfigLockIn(request.lockFolder, request.lockTimeoutMs, kProductName);
  if (!lock.owned() && !request.force) {
    outcome.postponed = true;
    return outcome;
  }

  // The cut lists are kept for comparison, so `listsChanged` reports what the merge brought in and
  // not entries dropped by a lower limit.
  const RecentLists before = withSettingsLimits(state.current, settings);
  state.current = before;
  if (!request.forensic) {
    if (auto bytes = readFileBytes(request.recentFile, kMaxRecentFileBytes)) {
      const RecentLists disk =
          readRecentLists(*bytes, settings.privacy.recentFilesLimit, settings.privacy.recentFoldersLimit);
      // With A in the base, A and B in memory and A and C on disk, B was added here and C
      // elsewhere, so both are kept.
      state.current.files = mergeRecentList(state.base.files, state.current.files, disk.files);
      state.current.folders = mergeRecentList(state.base.folders, state.current.folders, disk.folders);
      outcome.listsChanged = !(state.current.files.items() == before.files.items() &&
                               state.current.folders.items() == before.folders.items());
    }
  }
  outcome.writeStatus = writeFileAtomic(request.recentFile, writeRecentLists(state.current));
  if (outcome.writeStatus) {
    outcome.written = true;
    // The base moves only after a successful write. After a failed one, the next merge still sees
    // this window's changes as unsaved.
    state.base = state.current;
  }
  return outcome;
}

}  // namespace app
}  // namespace qv
