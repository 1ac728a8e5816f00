#pragma once
// The recent lists as the window's other parts add to them: an opened file with its folder, and the
// Explorer's Recent Folders group, whose changes are saved a moment later (timer 5) or with the
// settings.

#include <cstdint>
#include <string>

namespace qv {
class RecentList;
}  // namespace qv

namespace qv::app {

class IRecentEntries {
 public:
  virtual ~IRecentEntries() = default;

  // The recent lists take the file and its folder; timer 5 saves them.
  virtual void rememberRecentFile(const std::u16string& path) = 0;
  // The folders list, which the Explorer shows and adds to itself.
  virtual RecentList& recentFolders() = 0;
  // One save of the lists in `delayMs`; a later call moves it.
  virtual void scheduleRecentListSave(std::int64_t delayMs) = 0;
  // Writes only under the configuration lock; without it the lists wait in memory for timer 5, unless
  // `force` (the exit) writes them anyway. False when nothing was written.
  virtual bool saveRecentList(bool force) = 0;
};

}  // namespace qv::app
