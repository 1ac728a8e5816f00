/*
 * Answers the search service from the workspace: most calls are passed straight on, while
 * `eventTabs` gathers what a search needs from each open event log into one entry. Nothing is kept
 * between calls, so each answer shows the workspace at that moment.
 */
#include "workspace/searchhost/WorkspaceSearchHost.h"

#include "workspace/model/Workspace.h"

namespace qv {

std::vector<std::uint32_t> WorkspaceSearchHost::allDocumentIds() const {
  return workspace_.fileDocumentIds();
}

DocumentSession* WorkspaceSearchHost::findEntryById(std::uint32_t documentId) const {
  return workspace_.findEntryById(documentId);
}

std::vector<SearchEventTab> WorkspaceSearchHost::eventTabs() const {
  std::vector<SearchEventTab> tabs;
  // The tabs follow the order of the listed ids. Each id must still have its entry when it is
  // looked up, as the result is dereferenced at once; listing and lookup therefore belong in one
  // uninterrupted call.
  for (const std::uint32_t documentId : workspace_.eventDocumentIds()) {
    const EventLogSession& document = *workspace_.findEntry(documentId);
    SearchEventTab tab;
    tab.documentId = documentId;
    tab.displayName = eventChannelDisplayName(document.source());
    tab.address = eventLogSourceUri(document.source());
    tab.rows = document.rows();
    // The rows' own generation: the one a scan compares with while it walks them.
    tab.generation = document.rows()->generation.load();
    tab.requestMessages = document.messageRequest();
    tab.rowsLeftByPausedViews = workspace_.rowsLeftByPausedViews(documentId);
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

std::shared_ptr<const CustomFormatStore> WorkspaceSearchHost::customFormats() const {
  return workspace_.customFormats();
}

scan::FolderOpenOptions WorkspaceSearchHost::defaultOpenOptions() const {
  return workspace_.defaultOpenOptions();
}

std::shared_ptr<LocalConfigStore> WorkspaceSearchHost::folderConfigurations() const {
  return workspace_.folderConfigurations();
}

}  // namespace qv
