#pragma once
// Keeping the recent files and folders in recent.txt: the file text, the limits from the settings,
// and the save that merges three versions (the lists as this window last read or wrote them, the
// lists in memory now, the file on disk now) so that windows and processes saving at the same time
// keep each other's changes.

#include <string>

#include "cli/commands/PlacesCommands.h"
#include "core/base/Result.h"
#include "core/settings/Settings.h"

namespace qv {

inline constexpr std::string_view kRecentHeaderLine = R"({"v":1,"t":"varnek-recent"})";

// The header line, then the files and then the folders, newest first, one JSON object a line.
std::string writeRecentLists(const RecentLists& lists);

// The two lists cut to the limits of `privacy.recentFilesLimit` and `privacy.recentFoldersLimit`.
RecentLists withSettingsLimits(const RecentLists& lists, const Settings& settings);

namespace app {

// The frame's two copies of the lists.
struct RecentListState {
  RecentLists current;
  RecentLists base;  // as last read from or written to the file
};

struct RecentSaveRequest {
  std::u16string dataFolder;
  std::u16string recentFile;
  std::u16string lockFolder;  // where the configuration lock lives
  bool safeMode = false;      // nothing is read or written
  bool forensic = false;      // the file is not read; the write follows the atomic writer's rule
  // The exit's save: written after the wait even when another process still holds the lock, as no
  // later save would come to keep the lists.
  bool force = false;
  std::uint32_t lockTimeoutMs = 2000;
};

struct RecentSaveOutcome {
  bool written = false;
  // Another process held the configuration lock for the whole wait: nothing was read or written and
  // the lists are as they were; the caller tries again later.
  bool postponed = false;
  bool listsChanged = false;  // the merge changed the current lists: the explorer's groups want a refresh
  Status writeStatus;         // the write's failure, if any
};

// Reads recent.txt under the configuration lock, merges it into `state.current`, writes the result
// and, when the write succeeded, makes it the merge base. Without the lock nothing is written, unless
// the request is forced. A missing,
// unreadable or oversized file counts as nothing on disk. The Jump List that follows a save is the caller's.
RecentSaveOutcome saveRecentList(RecentListState& state, const Settings& settings,
                                 const RecentSaveRequest& request);

}  // namespace app
}  // namespace qv
