#include "app/transfer/TransferRefusal.h"

#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

std::optional<std::u16string> transferRefusal(const Workspace& workspace, std::uint32_t viewId) {
  const ViewState* view = workspace.findView(viewId);
  if (view == nullptr) return u"This tab cannot move to another window";
  const DocumentSession* session = workspace.findEntryById(view->documentId);
  if (session != nullptr && session->options().archiveMember) {
    return u"This tab cannot move to another window: " + workspace.displayNameOf(viewId) +
           u" is decompressed by this window - open it in the other window by its name";
  }
  if (!workspace.describeView(viewId)) return u"This tab cannot move to another window";
  return std::nullopt;
}

}  // namespace qv::app
