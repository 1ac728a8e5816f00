#pragma once
// The workspace as the search service reads it: the open file documents and event-log documents in the
// workspace's order and the installed custom formats. Window thread only, like the workspace.

#include "search/service/ISearchWorkspace.h"

namespace qv {

class Workspace;

class WorkspaceSearchHost final : public ISearchWorkspace {
 public:
  explicit WorkspaceSearchHost(const Workspace& workspace) : workspace_(workspace) {}

  std::vector<std::uint32_t> allDocumentIds() const override;
  DocumentSession* findEntryById(std::uint32_t documentId) const override;
  std::vector<SearchEventTab> eventTabs() const override;
  std::shared_ptr<const CustomFormatStore> customFormats() const override;
  scan::FolderOpenOptions defaultOpenOptions() const override;
  std::shared_ptr<LocalConfigStore> folderConfigurations() const override;

 private:
  const Workspace& workspace_;
};

}  // namespace qv
