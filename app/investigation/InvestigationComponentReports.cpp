// Tools > AI Investigation Activity... and Tools > Export AI Investigation Report...: the window's side of
// what the user gets out of the investigation trace.

#include "app/investigation/InvestigationComponent.h"

#include <QWidget>

#include <atomic>

#include "ai/reports/InvestigationReportContext.h"
#include "ai/reports/InvestigationReportJson.h"
#include "ai/reports/InvestigationReportText.h"
#include "ai/reports/ReferenceStatus.h"
#include "ai/trace/InvestigationTraceService.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/aireports/CInvestigationActivityDlg.h"
#include "app/commands/CommandIds.h"
#include "app/filehash/IFileHashes.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "core/base/Format.h"
#include "core/files/PersistenceBroker.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "evidence/filehash/FileHashService.h"
#include "evidence/store/EvidenceStore.h"
#include "jobs/joblist/JobList.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Indexed by the numeric value of a job's status, so the order here has to follow that enum. A
// status past the end gets no text in the report's snapshot.
constexpr std::u16string_view kJobStateNames[] = {u"Queued", u"Running",   u"Completed",
                                                  u"Failed", u"Cancelled", u"Incomplete"};

// An export file as the report writers' sink.
class ExportReportSink final : public ReportSink {
 public:
  // Holds only a reference, so the export's sink has to outlive this one; it is made on the stack
  // of a single write.
  explicit ExportReportSink(ExportSink& out) : out_(out) {}
  // The report writers know only success or failure, so the error itself is dropped here.
  bool write(std::string_view bytes) override { return out_.write(bytes).hasValue(); }

 private:
  ExportSink& out_;
};

// Used by both the activity dialog and the report context, so the same moment reads the same in
// each.
std::u16string localTimeText(std::int64_t ticks) {
  return formatLocalTime(ticks, true, false);
}

}  // namespace

// The callbacks read the role and the service when they are asked, so the commands may be
// registered before the first frame makes the service and follow a later change of role. A window
// with a service that is not the main one fails the item state but passes the last check.
void InvestigationComponent::registerCommands(CommandTable& table) {
  table.add(
      static_cast<std::uint16_t>(cmd::kInvestigationActivity),
      static_cast<std::uint16_t>(cmd::kExportInvestigationReport),
      [this](std::uint16_t id) { dispatchInvestigationCommand(id); },
      [this](std::uint16_t) {
        return CommandItemState{role_ == WindowRole::Main && investigationTrace_ != nullptr};
      },
      [this](std::uint16_t) { return investigationTrace_ != nullptr; });
}

bool InvestigationComponent::isInvestigationCommand(std::uint32_t id) const {
  return id == cmd::kInvestigationActivity || id == cmd::kExportInvestigationReport;
}

// False means the id is not one of the two handled here. An id handled here returns true even if
// there was nothing to show or export.
bool InvestigationComponent::dispatchInvestigationCommand(std::uint32_t id) {
  if (id == cmd::kInvestigationActivity) {
    showInvestigationActivity();
    return true;
  }
  if (id == cmd::kExportInvestigationReport) {
    exportInvestigationReportCommand();
    return true;
  }
  return false;
}

// The dialog runs modally on this stack frame, so its export callback may use the component
// directly.
void InvestigationComponent::showInvestigationActivity() {
  if (!investigationTrace_) return;
  ActivityStorage storage;
  storage.recording = investigationTrace_->isEnabled();
  // Taken from the service and not from the setting: a change of memory only waits for the next
  // start, and the note has to tell what holds now.
  storage.persistent = investigationTrace_->keepsOnDisk();
  storage.forensic = forensicSession().active;
  storage.safeMode = start_.global.safeMode;
  InvestigationActivityModel model;
  model.service = investigationTrace_;
  model.executor = executors_.backgroundExecutor();
  model.storageNote = activityStorageNote(storage);
  model.timeText = localTimeText;
  model.exportReport = [this](QWidget* owner, const InvestigationInfo& info,
                              const InvestigationReportOptions& options) {
    exportInvestigationReport(owner, info, options);
  };
  CInvestigationActivityDlg dialog(host_.dialogOwner(), model);
  dialog.exec();
}

// Prepares a request and returns; the report is written later by the host's background job. Both
// the dialog and the menu command end up here.
void InvestigationComponent::exportInvestigationReport(QWidget* /*owner*/, const InvestigationInfo& info,
                                                       const InvestigationReportOptions& options) {
  if (!investigationTrace_) return;
  std::u16string name = investigationReportFileName(info);
  // Cuts the extension, as the user chooses between JSON and text only later: "a.b.txt" becomes
  // "a.b". The name must contain a dot, because erase throws when rfind finds none.
  name.erase(name.rfind(u'.'));
  ReportExportRequest request;
  request.defaultName = std::move(name);
  // One event reads "1 event", none or two read "0 events" and "2 events".
  request.reportName = format(u"the AI investigation {} ({} event{})", info.id, formatThousands(info.events),
                              info.events == 1 ? u"" : u"s");
  // Everything is captured by value or as a shared pointer, because this runs on a worker after
  // the function has returned. The context is built here, before that, since it reads the window's
  // jobs, searches and peers.
  request.write = [service = investigationTrace_, info, options, context = investigationReportContext()](
                      ExportSink& out, bool json, const std::atomic<bool>& cancel) {
    // The investigation may have grown since the request was made, so its facts are read again. If
    // the service no longer has it, the copy from the request is used.
    const InvestigationInfo current = service->investigation(info.id).value_or(info);
    // Cancel is tested before each event; once it is set, no further event reaches the report
    // writer. The references are fine because this source is used only during the call.
    const TraceEventSource events = [&service, &current, &cancel](const auto& visitor) {
      return service->forEachEvent(current.id,
                                   [&](const TraceEvent& event) { return !cancel.load() && visitor(event); });
    };
    ExportReportSink sink(out);
    return json ? writeInvestigationReportJson(sink, current, events, options, context)
                : writeInvestigationReportText(sink, current, events, options, context);
  };
  host_.exportReport(std::move(request));
}

void InvestigationComponent::exportInvestigationReportCommand() {
  if (!investigationTrace_) return;
  // A copy of the list, whose first entry is the one exported. The test for an empty list has to
  // come before front(), which needs at least one element.
  const std::vector<InvestigationInfo> investigations = investigationTrace_->investigations();
  if (investigations.empty()) {
    status_.setStatus(
        u"No AI investigation to export yet - Tools > AI Investigation Activity shows them when an AI client "
        u"has called Varnek.",
        false);
    return;
  }
  exportInvestigationReport(host_.dialogOwner(), investigations.front(),
                            reportOptionsForLevel(InvestigationReportLevel::Standard));
}

// Collects what a report says beyond the trace itself. The states of jobs, searches and hash
// batches are frozen at this moment, so the finished context can be used on a worker without
// touching the window.
InvestigationReportContext InvestigationComponent::investigationReportContext() {
  InvestigationReportContext context;
  context.generated = preciseNow();
  context.version = start_.build.version;
  // A build without a known commit leaves the field unset instead of reporting the word "unknown".
  if (start_.build.commit != u"unknown") context.commit = start_.build.commit;
  context.formatTime = localTimeText;
  // The policy in force now, which may differ from the one recorded with each call.
  context.accessPolicyNow = aiAccessPolicyId(access_.aiAccessStateNow());
  // Outside a forensic session both modes keep their defaults.
  if (forensicSession().active) {
    context.runtimeMode = u"forensic";
    context.persistenceMode = std::u16string(outputModeName(forensicSession().mode));
  }
  // Shared, so that copies of the context use one snapshot. Its keys carry the kind before the id,
  // such as "job:7" and "hash:7", so equal ids of different kinds don't collide.
  auto snapshot = std::make_shared<ReferenceSnapshot>();
  for (const Job& job : host_.jobList().jobs()) {
    const auto state = static_cast<std::size_t>(job.status);
    if (state < std::size(kJobStateNames))
      snapshot->states[format(u"job:{}", job.id)] = std::u16string(kJobStateNames[state]) + u" (per Jobs)";
  }
  // Before the window has made its workspace there are no searches to list, and the snapshot
  // simply has no search states.
  if (Workspace* workspace = host_.workspace()) {
    for (const SessionSummary& session : workspace->searchService().listSessions())
      snapshot->states[format(u"search:{}", session.id)] =
          u"still open: " + std::u16string(searchStateWord(static_cast<int>(session.state))) +
          (session.pinned ? u", pinned" : u"");
  }
  if (const std::shared_ptr<FileHashService> hashes = peers_->fileHashes.fileHashService()) {
    for (const FileHashService::Batch& batch : hashes->batches()) {
      // A cancelled batch gets the same wording as a finished one, since neither is hashing any
      // more.
      const bool finished = batch.state == FileHashService::BatchState::finished ||
                            batch.state == FileHashService::BatchState::cancelled;
      snapshot->states[format(u"hash:{}", batch.id)] =
          finished ? u"finished (File SHA-256 Results)" : u"still hashing";
    }
  }
  snapshot->instanceId = host_.instanceId();
  // Packages are looked up as the report is written: one deleted since still reads as gone.
  if (const std::shared_ptr<EvidenceStore> evidence = peers_->evidence.evidenceStore();
      evidence && evidence->isOpen())
    snapshot->evidenceExists = [store = evidence](std::u16string_view id) {
      return store->find(id).has_value();
    };
  // Holds the snapshot and not the component, so it may be called for as long as the context
  // lives.
  context.referenceStatus = [snapshot](const TraceEvent& event, const TraceRef& ref) {
    return referenceStatusText(*snapshot, event, ref);
  };
  return context;
}

}  // namespace qv::app
