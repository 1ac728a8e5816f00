#pragma once
// Tells the explorer panel that the folder it shows has changed: names, sizes or write times of its
// entries, not those of sub-folders. A burst of changes gives at most one call per 250 ms, and a
// change during that pause is reported by the next call, never lost.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class FolderWatcher {
 public:
  using ChangeCallback = std::function<void()>;

  explicit FolderWatcher(ChangeCallback onChange);
  ~FolderWatcher();  // stop()
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Watches `folder` from now on; the empty text watches nothing. The callback runs on the
  // watcher's own thread.
  void setFolder(std::u16string_view folder);
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qv
