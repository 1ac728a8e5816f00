#pragma once
// The saved searches of the data folder's "Searches" folder: one ".vnksearch.json" file each, all loaded
// into memory, outside changes noticed by a stamp of the folder, and every change a checked operation
// that writes its file atomically or answers why not. Window thread only; no lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "search/saved/SavedSearch.h"

namespace qv {

inline constexpr std::size_t kMaxSavedSearches = 500;
inline constexpr std::u16string_view kSavedSearchSuffix = u".vnksearch.json";

// "s" and 16 lower-case hex digits from two draws of the system's random device.
std::u16string newSavedSearchId();

class SavedSearchStore {
 public:
  struct Entry {
    std::u16string path;
    std::optional<SavedSearch> search;  // present when the file loaded
    std::u16string problem;             // why it did not; empty when it loaded
  };

  // Without a folder (safe mode) the store stays empty and refuses every write.
  explicit SavedSearchStore(std::u16string folder = {});

  const std::u16string& folder() const { return folder_; }
  const std::vector<Entry>& entries() const { return entries_; }

  void reload();
  // "name|size|lastWriteTime;" for every file of the store in listing order; empty without a folder.
  std::u16string folderStamp() const;
  // Reloads when the folder changed since the last load or own change; answers whether it did.
  bool refreshIfChanged();
  void sortedEntries();

  const SavedSearch* findById(std::u16string_view id) const;
  // The name is trimmed of blanks; ASCII letters compare without case.
  const SavedSearch* findByName(std::u16string_view name) const;
  std::size_t unreadableCount() const;

  Checked<void> writeFile(const SavedSearch& search);
  Checked<SavedSearch> add(std::u16string_view name, std::u16string_view description,
                           const SearchDefinition& definition);
  Checked<SavedSearch> rename(std::u16string_view id, std::u16string_view name,
                              std::u16string_view description);
  // Whether `rename` would take these, or why not: a change of definition and name is checked whole
  // before either part is written.
  Checked<void> checkRename(std::u16string_view id, std::u16string_view name,
                            std::u16string_view description) const;
  Checked<SavedSearch> update(std::u16string_view id, const SearchDefinition& definition);
  Checked<void> remove(std::u16string_view id);
  Checked<SavedSearch> importFile(std::u16string_view path);
  Checked<void> exportFile(std::u16string_view id, std::u16string_view target);

 private:
  std::u16string fileOf(std::u16string_view id) const;
  bool idTaken(std::u16string_view id) const;
  std::u16string freshId() const;
  Entry loadEntry(std::u16string path, std::u16string_view fileName,
                  std::vector<std::u16string>& seenIds) const;

  std::u16string folder_;
  std::vector<Entry> entries_;
  std::u16string stamp_;
};

}  // namespace qv
