#include "workspace/searchhost/WorkspaceSearchHost.h"

#include "workspace/model/Workspace.h"

namespace qv {

std::vector<std::uint32_t> WorkspaceSearchHost::allDocumentIds() const {
  return workspace_.fileDocumentIds();
}

DocumentSession* WorkspaceSearchHost::findEntryById(std::uint32_t documentId) const {
  return workspace_.findEntryById(documentId);
}

std::shared_ptr<const CustomFormatStore> WorkspaceSearchHost::customFormats() const {
  return workspace_.customFormats();
}

}  // namespace qv
