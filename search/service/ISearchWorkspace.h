#pragma once
// What the search service reads of the workspace: its open documents, in the workspace's order, and
// the custom formats installed. The workspace implements it; every call is on the window thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eventlog/rows/EventRowsShared.h"
#include "search/folderscan/FolderOpenOptions.h"

namespace qv {

class CustomFormatStore;
class DocumentSession;
class LocalConfigStore;

// An open event-log document as a search reads it: its shared rows (read under their lock), the
// generation they hold, and how to ask its reader for messages.
struct SearchEventTab {
  std::uint32_t documentId = 0;
  std::u16string displayName;
  std::u16string address;  // "eventlog://…" or "evtx://…"
  std::shared_ptr<EventRowsShared> rows;
  std::uint64_t generation = 0;
  std::function<void(const std::vector<std::uint64_t>& recordIds)> requestMessages;
  // The most rows a paused view of the document held that have left it since.
  std::uint64_t rowsLeftByPausedViews = 0;
};

class ISearchWorkspace {
 public:
  virtual ~ISearchWorkspace() = default;
  // The ids of the open file documents, in the workspace's order.
  virtual std::vector<std::uint32_t> allDocumentIds() const = 0;
  // The open document of that id, or none.
  virtual DocumentSession* findEntryById(std::uint32_t documentId) const = 0;
  // The open event-log documents, in the workspace's order.
  virtual std::vector<SearchEventTab> eventTabs() const = 0;
  // The store of custom formats, or none.
  virtual std::shared_ptr<const CustomFormatStore> customFormats() const = 0;
  // The workspace's default options for opening a file (encoding, format choices, line limit): files a
  // search reads from disk are read as a tab would read them.
  virtual scan::FolderOpenOptions defaultOpenOptions() const { return {}; }
  // The store of folder configuration files (".varnek"), or none (safe mode).
  virtual std::shared_ptr<LocalConfigStore> folderConfigurations() const { return nullptr; }
};

}  // namespace qv
