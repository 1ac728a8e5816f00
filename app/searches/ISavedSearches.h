#pragma once
// The saved searches of the data folder as the parts that read and change them outside Advanced Search
// use them.

#include <string>
#include <string_view>

namespace qv {
class SavedSearchStore;
}  // namespace qv

namespace qv::app {

class ISavedSearches {
 public:
  virtual ~ISavedSearches() = default;
  // Read on the first call; null in safe mode.
  virtual SavedSearchStore* savedSearches() = 0;
  // They changed elsewhere: Advanced Search lists them again.
  virtual void savedSearchesChanged() = 0;
  // Opens the saved search in Advanced Search; nothing before its view is made.
  virtual void openSavedSearch(const std::u16string& id) = 0;
  // The name of a saved search, empty when there is none with that id.
  std::u16string savedSearchName(std::u16string_view id);
};

}  // namespace qv::app
