// The frame's side of the job list: the background work of its documents shown as jobs.

#include "app/frame/CMainFrame.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"

namespace qv::app {

void CMainFrame::onIndexJobProgress(DocumentSession& session) {
  indexJobs_.onIndexJobProgress(jobList_, session, preciseNow());
}

}  // namespace qv::app
