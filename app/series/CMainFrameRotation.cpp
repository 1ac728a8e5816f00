// How a document follows its file through a rotation: by its pathname (a new file under the name is
// followed) or as the original file (followed under the names it is renamed to).

#include "app/frame/CMainFrame.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kFollowPathnameText =
    u"Rotation: following the pathname (a new file under the same name is followed)";
constexpr std::u16string_view kFollowOriginalText =
    u"Rotation: following the original file (renamed files are followed)";

}  // namespace

void CMainFrame::setRotationFollowMode(std::uint8_t mode) {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  session->setRotationFollowMode(mode);
  followWatchPath(active->documentId);
  setStatus(std::u16string(mode == DocumentSession::kFollowOriginalFile ? kFollowOriginalText
                                                                        : kFollowPathnameText));
  refreshActiveViewState();
}

}  // namespace qv::app
