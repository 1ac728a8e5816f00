/*
 * Decides whether a tab can be handed over, looking up its view, then its document, then its
 * description, and refusing at the first obstacle.
 */
#include "app/transfer/TransferRefusal.h"

#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Checked<void> checkTabTransfer(const Workspace& workspace, std::uint32_t viewId) {
  const ViewState* view = workspace.findView(viewId);
  if (view == nullptr) return Refusal{u"This tab cannot move to another window"};
  const DocumentSession* session = workspace.findEntryById(view->documentId);
  // A view without a session passes this test; the description below still decides.
  if (session != nullptr && session->options().archiveMember) {
    return Refusal{u"This tab cannot move to another window: " + workspace.displayNameOf(viewId) +
                   u" is decompressed by this window - open it in the other window by its name"};
  }
  if (!workspace.describeView(viewId)) return Refusal{u"This tab cannot move to another window"};
  return {};
}

}  // namespace qv::app
