#pragma once
// The window as the searches see it: the workspace, the tool panel that hosts the search views, the
// saved-search store of the data folder, and the window's roads a search result leads to (opening a
// file or an event, the file manager, copies, exports, evidence and the jobs list).

#include <cstdint>
#include <string>
#include <vector>

#include "app/views/recordpane/LineViewHost.h"
#include "ipc/dispatch/IIpcRequestHost.h"

class QWidget;

namespace qv {
class SavedSearchStore;
class Workspace;
struct CompressedMemberRef;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class CToolPanel;

class ISearchesHost {
 public:
  virtual ~ISearchesHost() = default;

  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual bool exiting() const = 0;
  virtual WindowRole role() const = 0;
  // The window the search dialogs are shown over.
  virtual QWidget* dialogOwner() = 0;
  // Null until the panel is made.
  // The saved searches of the data folder, not read yet; null in safe mode.
  virtual SavedSearchStore* savedSearchStore() const = 0;
  // Pinned searches are kept in the data folder, unless safe mode or a forensic session leaves them.
  virtual bool keepsPinnedSearches() const = 0;
  virtual std::u16string dataFolder() const = 0;
  virtual void openRequest(const IpcCommand& command) = 0;
  // A result in a compressed log or an archive entry, read where it lies up to the result.
  virtual void copyResultFromMember(const CompressedMemberRef& member, std::uint64_t offset,
                                    std::uint64_t length, bool wholeLine) = 0;
  virtual void exportTable(TableExportRequest request) = 0;
};

}  // namespace qv::app
