#include "app/frame/hosts/documents/FrameArchiveHost.h"

#include "app/dialogs/TextViewDlg.h"
#include "app/fileopening/IFileOpening.h"
#include "app/frame/CMainFrame.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/ProblemKey.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/log/AppLog.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "jobs/joblist/JobList.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

FrameArchiveHost::FrameArchiveHost(CMainFrame& frame, const PeerDirectory& peers)
    : frame_(frame),
      explorer_(peers.take<IExplorerReveal>()),
      watches_(peers.take<ISourceWatches>()),
      opening_(peers.take<IFileOpening>()) {}

std::uint64_t FrameArchiveHost::addJob(const ArchiveJobEntry& entry, std::function<void()> cancel) {
  JobSpec job;
  job.type = JobType::Archive;
  job.title = entry.title;
  job.generatedDescription = entry.detail;
  job.origin.via = entry.origin;
  job.scope.kind = JobScopeKind::Source;
  job.scope.path = entry.subject.displayPath();
  job.scope.sources = 1;
  job.cancel = std::move(cancel);
  return frame_.jobList().add(std::move(job), preciseNow());
}

void FrameArchiveHost::setJobResultTarget(std::uint64_t jobId, const std::u16string& displayPath,
                                          const std::u16string& displayName) {
  frame_.jobList().setResult(jobId, JobRef{JobRefKind::Document, displayPath, displayName});
}

void FrameArchiveHost::finishJob(std::uint64_t jobId, ArchiveJobState state, const std::u16string& text) {
  frame_.jobList().finish(jobId, static_cast<JobStatus>(state), text, preciseNow());
}

void FrameArchiveHost::refreshJobs() {
  // The job list raised its revision; the System view's count of running jobs reads it on its tick.
  frame_.requestStatusStripRefresh();
}

void FrameArchiveHost::setStatus(const std::u16string& text, bool isError) {
  frame_.setStatus(text, isError);
}

void FrameArchiveHost::recordOpenFailure(const std::u16string& displayPath, const std::u16string& reason) {
  // As a file that cannot be opened: the Output log and the Problems list keep each one.
  logToOutput(LogCategory::Application, u"File cannot be opened: " + reason, displayPath);
  frame_.setProblem(
      FrameProblem{problemKey(u"open", displayPath), u"File cannot be opened: " + reason, displayPath, 0, 0});
}

bool FrameArchiveHost::browseArchive(const std::u16string& archivePath) {
  return explorer_.browseArchiveInExplorer(archivePath);
}

bool FrameArchiveHost::showOpenDocument(std::u16string_view displayPath, const MemberOpenRequest& request) {
  Workspace* workspace = frame_.workspace();
  const DocumentSession* session = workspace != nullptr ? workspace->sessionByPath(displayPath) : nullptr;
  if (session == nullptr) return false;
  const std::vector<std::uint32_t> views = workspace->viewsOfDocument(session->id());
  if (views.empty()) return false;
  frame_.onViewActivated(views.front());
  frame_.refreshWorkspaceView();
  applyRequest(views.front(), request);
  return true;
}

Status FrameArchiveHost::openVirtualDocument(std::unique_ptr<ArchiveEntrySource> source,
                                             const CompressedMemberRef& member,
                                             const MemberOpenRequest& request) {
  Workspace* workspace = frame_.workspace();
  if (workspace == nullptr) return makeError(ErrorKind::Cancelled, "workspace stopping");
  OpenOptions options;
  options.member = member;
  options.startPaused = !frame_.settings().viewer.followOnOpen;
  const ViewState* before = request.keepActive ? workspace->activeView() : nullptr;
  const std::optional<std::uint32_t> keep = before != nullptr ? std::optional(before->viewId) : std::nullopt;
  auto opened = workspace->openVirtual(std::move(source), options);
  if (!opened) return opened.error();
  watches_.refreshSource(opened->documentId);
  if (keep && workspace->findView(*keep) != nullptr) workspace->activateDocument(*keep);
  if (request.opened) {
    request.opened(opened->documentId, opened->viewId);
    return {};
  }
  frame_.refreshWorkspaceView();
  applyRequest(opened->viewId, request);
  return {};
}

void FrameArchiveHost::applyRequest(std::uint32_t viewId, const MemberOpenRequest& request) {
  IpcCommand place;
  place.line = request.line;
  place.offset = request.offset;
  opening_.goToLine(viewId, place);
  if (CWorkspaceView* view = frame_.workspaceView()) view->focusActiveView();
}

void FrameArchiveHost::copyText(const std::u16string& text, const std::u16string& what) {
  ui::copyTextToClipboard(text, what, true, false);
}

void FrameArchiveHost::showReadOnlyText(const std::u16string& title, const std::u16string& text,
                                        std::uint64_t, std::uint64_t) {
  showTextViewDlg(&frame_, title, text);
}

void FrameArchiveHost::postArchiveMemberRead() {
  postFrameMessage(&frame_, FrameMessage::ArchiveMemberRead);
}

}  // namespace qv::app
