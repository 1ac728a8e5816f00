#pragma once
// Search Results as the window's other parts hand it a search they started, and Advanced Search as they
// hand it a folder or an archive to search.

#include <cstdint>
#include <string>

namespace qv::app {

class ISearchSessions {
 public:
  virtual ~ISearchSessions() = default;

  // Shows the Search Results view with that session.
  virtual void showSearchSession(std::uint64_t session) = 0;
  // Advanced Search shown, with the keyboard focus, searching the folder (with its subfolders on
  // `subfolders`) for `text` (none when empty), or the archive's entries that match `masks` or the one
  // `entry`.
  virtual void searchFolder(const std::u16string& folder, bool contents, const std::u16string& text,
                            bool subfolders) = 0;
  virtual void searchArchive(const std::u16string& archive, const std::u16string& masks,
                             const std::u16string& entry) = 0;
};

}  // namespace qv::app
