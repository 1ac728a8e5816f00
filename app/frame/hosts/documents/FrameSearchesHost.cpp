/*
 * Supplies the searches with the window's workspace, role, saved searches and data folder. In the
 * other direction it carries what they produce: requests to open, tables to export and matches to
 * copy out of compressed members.
 */
#include "app/frame/hosts/documents/FrameSearchesHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/tableexport/ExportService.h"
#include "core/forensic/ForensicSession.h"
#include "search/saved/SavedSearchStore.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameSearchesHost::workspace() const {
  return frame_.state().workspace_.get();
}

bool FrameSearchesHost::exiting() const {
  return frame_.state().exiting_;
}

WindowRole FrameSearchesHost::role() const {
  return frame_.state().role_;
}

QWidget* FrameSearchesHost::dialogOwner() {
  return &frame_;
}

SavedSearchStore* FrameSearchesHost::savedSearchStore() const {
  return frame_.state().savedSearches_.get();
}

// Safe mode turns pinned searches off too, so either condition is enough.
bool FrameSearchesHost::keepsPinnedSearches() const {
  // A forensic session leaves the user's pinned searches where they are: it neither reads nor writes them.
  return !frame_.state().start_->global.safeMode && !forensicSession().active;
}

std::u16string FrameSearchesHost::dataFolder() const {
  return frame_.state().start_->paths.dataFolder;
}

void FrameSearchesHost::openRequest(const IpcCommand& command) {
  frame_.handleIpcCommand(command);
}

// Without archive jobs the copy is dropped. Otherwise the excerpt is handed over as a job request.
void FrameSearchesHost::copyResultFromMember(const CompressedMemberRef& member, std::uint64_t offset,
                                             std::uint64_t length, bool wholeLine) {
  ArchiveMemberJobs* jobs = frame_.archiveJobs();
  if (jobs == nullptr) return;
  MemberExcerptRequest request;
  request.member = member;
  // The range holds a start and an end, not a length: offset 100 with length 20 gives {100, 120}.
  request.range = {offset, offset + length};
  request.wholeLines = wholeLine;
  request.budget = kCopyExcerptBudget;
  // The label is the archive's file name, followed by the entry if there is one, as in "logs.zip
  // :: a.log".
  std::u16string name(fileNamePart(member.archivePath));
  if (!member.entry.empty()) name += u" :: " + member.entry;
  jobs->readMemberExcerpt(std::move(request), std::move(name), true, wholeLine ? u"the line" : u"the match");
}

void FrameSearchesHost::exportTable(TableExportRequest request) {
  frame_.tableExport().exportTable(std::move(request));
}

}  // namespace qv::app
