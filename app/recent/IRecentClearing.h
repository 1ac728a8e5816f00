#pragma once
// The recent lists as the settings window empties them: Clear Recent Files or Clear Recent Folders.

namespace qv::app {

class IRecentClearing {
 public:
  virtual ~IRecentClearing() = default;
  // The list starts empty and is saved so; the files and folders stay.
  virtual void clearRecentList(bool folders) = 0;
};

}  // namespace qv::app
