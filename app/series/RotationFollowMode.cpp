// How a document follows its file through a rotation: by its pathname (a new file under the name is
// followed) or as the original file (followed under the names it is renamed to).

#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/series/ISeriesHost.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kFollowPathnameText =
    u"Rotation: following the pathname (a new file under the same name is followed)";
constexpr std::u16string_view kFollowOriginalText =
    u"Rotation: following the original file (renamed files are followed)";

}  // namespace

void SeriesComponent::setRotationFollowMode(std::uint8_t mode) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  session->follow().setRotationFollowMode(mode);
  peers_->sources.followWatchPath(active->documentId);
  setStatus(std::u16string(mode == DocumentFollower::kFollowOriginalFile ? kFollowOriginalText
                                                                         : kFollowPathnameText));
  peers_->inspector.refreshActiveViewState();
}

}  // namespace qv::app
