/*
 * Connects Forensic Mode to one window: it answers the menu commands and the status field's menu,
 * gathers the facts for the session report, and turns down saving when the session has no output
 * root. The report path runs from the global session state through the window's workspace, the
 * investigation trace and the evidence store into one facts structure, which is written to text
 * once and then both shown and saved. The peers must have been taken before a report is asked for,
 * because gathering reads through them.
 */
#include "app/forensic/ForensicComponent.h"

#include <QAction>
#include <QMenu>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <memory>

#include "ai/trace/InvestigationTraceService.h"
#include "app/commands/CommandIds.h"
#include "app/forensic/CForensicLaunchDlg.h"
#include "app/forensic/CForensicReportDlg.h"
#include "app/forensic/ForensicReport.h"
#include "app/forensic/ForensicSave.h"
#include "app/forensic/IForensicHost.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/help/IHelpTopics.h"
#include "app/menus/MainMenu.h"
#include "app/status/StatusFieldClicks.h"
#include "core/forensic/ForensicSession.h"
#include "core/time/TimeValue.h"
#include "eventlog/session/EventLogSession.h"
#include "evidence/filehash/FileHasher.h"
#include "evidence/store/EvidenceStore.h"
#include "sources/descriptor/EventLogSource.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

// Chosen to be recognised when the message dialog returns the pressed button.
constexpr int kRefusalHelpButton = 100;
constexpr std::uint64_t kHashStep = 64ull * 1024 * 1024;
// This cap and the next bound the work of one report: entries beyond the first 500 the store
// lists, or events beyond the 500 asked for per investigation, do not reach it.
constexpr std::size_t kEvidenceLooked = 500;
constexpr std::size_t kTraceEventsLooked = 500;

// Computed once per process, on the first report; kept also when it failed.
const std::u16string& executableSha256(const std::u16string& path) {
  // The static is filled from the path of the first call; a later call with another path would
  // still get the first digest.
  static const std::u16string digest = [&path] {
    FileHashResult start;
    start.path = path;
    FileHasher hasher(start, std::make_shared<std::atomic<bool>>(false));
    // Hashes to the end on the calling thread in steps of 64 MiB, so the first report waits for
    // the whole executable to be read.
    while (!hasher.step(kHashStep)) {
    }
    return hasher.result().status == FileHashStatus::completed ? hasher.result().sha256Hex()
                                                               : std::u16string();
  }();
  return digest;
}

// Merges by name, so a log appears once however often it was used: one that is open as a tab and
// was queried three times with permission ends up with two uses, in the order they were first
// seen.
void addUse(std::vector<ForensicReportEventLog>& logs, const std::u16string& name, std::u16string_view use) {
  auto log = std::find_if(logs.begin(), logs.end(), [&](const auto& l) { return l.name == name; });
  if (log == logs.end()) log = logs.insert(logs.end(), ForensicReportEventLog{name, {}});
  if (std::find(log->uses.begin(), log->uses.end(), use) == log->uses.end()) log->uses.emplace_back(use);
}

}  // namespace

// Keeps references into the services, not the FrameServices object itself, so what they refer to
// has to outlive this component.
ForensicComponent::ForensicComponent(const FrameServices& services, IForensicHost& host, IHelpTopics& help)
    : start_(services.start),
      host_(host),
      help_(help),
      status_(services.status),
      settings_(services.settings) {}

// The handlers capture this, so the table must not run them after the component is gone. Both
// commands report a default item state whatever the session is; showForensicReport itself deals
// with a session that is not forensic.
void ForensicComponent::registerCommands(CommandTable& table) {
  const auto always = [](std::uint16_t) { return CommandItemState{}; };
  table.add(
      cmd::kForensicLaunchCommand, [this](std::uint16_t) { showForensicLaunchBuilder(); }, always);
  table.add(
      cmd::kForensicReport, [this](std::uint16_t) { showForensicReport(); }, always);
}

void ForensicComponent::forensicMenu(QRect field) {
  const std::u16string root = forensicSession().outputRoot;
  // The menu has the window as parent but is owned here, so it goes away with this call instead of
  // piling up on the window. The chosen action belongs to it and must be read before the function
  // returns.
  const std::unique_ptr<QMenu> menu(buildForensicMenu(!root.empty(), &host_.window()));
  host_.watchMenuStates(*menu);
  // Aligned by its bottom right corner to the given place: the click point.
  const QSize size = menu->sizeHint();
  // With a field whose right is 800 and top is 600, and a menu of 200 by 150, the menu opens at
  // (600, 450).
  const QAction* chosen = menu->exec(QPoint(field.right() - size.width(), field.top() - size.height()));
  if (chosen == nullptr) return;
  // Copying the path is not a command of the table, so this item is told apart by its object name
  // before the command id is looked up.
  if (chosen->objectName() == QLatin1String(kCopyOutputRootItem)) {
    ui::copyTextToClipboard(root, u"the output root path", true, false);
    return;
  }
  // An id of 0 means the action carries no command, and nothing is dispatched.
  if (const std::uint32_t id = commandIdOf(chosen)) host_.dispatchCommand(static_cast<std::uint16_t>(id));
}

// Runs in three stages: explain and leave if the session is not forensic, collect the facts, then
// write the text and show it in a modal dialog. The facts are a snapshot, so what happens while
// the dialog is open does not appear in it.
void ForensicComponent::showForensicReport() {
  const ForensicSession& session = forensicSession();
  if (!session.active) {
    ui::MessageDlgOptions options;
    options.title = u"Forensic Session Report";
    options.heading = u"This is not a Forensic Mode session.";
    options.text =
        u"The Forensic Session Report describes a session started with varnek --forensic: what it observed, "
        u"where "
        u"Varnek was allowed to write and which writes it kept in memory or refused.\n\nTools > Generate "
        u"Forensic "
        u"Launch Command... prepares the command for the computer you investigate.";
    options.buttons = {{kRefusalHelpButton, u"Forensic Mode &Help"}};
    if (ui::showMessageDlg(&host_.window(), options).button == kRefusalHelpButton)
      help_.openHelpTopic(u"forensic-mode");
    return;
  }
  ForensicReportFacts facts;
  facts.now = preciseNow();
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch().count() - start_.processStart;
  // The start is counted back from now by the steady clock, so a change of the system clock during
  // the session does not distort the elapsed time. With a clock counting nanoseconds, 90 seconds
  // are 90,000,000,000 counts, or 900,000,000 ticks of 100 ns.
  facts.started = facts.now - sinceStart / 100;
  const BuildIdentity& build = start_.build;
  facts.version = build.version;
  facts.flavour = build.build;
  facts.architecture = build.architecture;
  facts.commit = build.commit;
  facts.toolchain = build.toolchain;
  facts.executable = start_.paths.executablePath;
  facts.executableSha256 = executableSha256(facts.executable);
  if (const Workspace* workspace = host_.workspace()) {
    for (const std::uint32_t id : workspace->fileDocumentIds()) {
      const DocumentSession* document = workspace->findEntryById(id);
      if (document == nullptr) continue;
      // A file opened from inside an archive has to name both parts to be traceable, as in
      // "/data/logs.zip > app.log".
      const auto& member = document->options().archiveMember;
      facts.sources.push_back(member && !member->entry.empty() ? member->archivePath + u" > " + member->entry
                                                               : document->path());
    }
    for (const std::uint32_t id : workspace->eventDocumentIds()) {
      if (const EventLogSession* events = workspace->findEntry(id))
        addUse(facts.eventLogs, eventChannelDisplayName(events->source()), u"open as a tab");
    }
  }
  if (const std::shared_ptr<InvestigationTraceService> trace = peers_->investigations.investigationTrace()) {
    for (const InvestigationInfo& info : trace->investigations()) {
      facts.investigations.push_back({info.id, info.title, info.started, info.events, info.denied});
      for (const TraceEvent& event : trace->recentEvents(info.id, kTraceEventsLooked)) {
        // Other kinds of AI activity still count in the investigation's totals, but they say
        // nothing about which event logs were read.
        if (event.operation != ActivityKind::eventLog) continue;
        // Any decision other than Allowed is listed as refused; a log that met both answers gets
        // both uses.
        addUse(facts.eventLogs, event.scope.empty() ? std::u16string(u"(unnamed)") : event.scope,
               event.decision == AiAccessOutcome::Allowed ? u"AI query allowed" : u"AI query refused");
      }
    }
  }
  if (const std::shared_ptr<EvidenceStore> store = peers_->evidence.evidenceStore();
      store && store->isOpen()) {
    facts.evidenceStore = true;
    for (const EvidenceEntry& entry : store->list(0, kEvidenceLooked).entries) {
      // The store can hold packages from earlier sessions; those created before this session began
      // are left out.
      if (entry.created >= facts.started)
        facts.evidence.push_back({entry.id, entry.created, entry.bytes, entry.sha256});
    }
  }
  facts.aiAccessAllowed = settings_.settings().mcp.allowWindow;

  const std::u16string report = writeForensicSessionReport(facts, session, forensicWriteSnapshot());
  const std::u16string intro =
      session.hasOutputRoot
          ? u"What this Forensic Mode session did and did not write. Save Report writes it below the output "
            u"root (" +
                session.outputRoot + u"/Reports) - no Save dialog."
          : u"What this Forensic Mode session did and did not write. Memory only: Save Report is not "
            u"available - "
            u"Varnek saves nothing on this computer; Copy puts the report on the clipboard.";
  std::function<std::u16string(QWidget*)> save;
  // Without an output root the function stays empty, which is what disables Save Report. The
  // lambda holds its own copy of the text, so the saved file matches what the dialog shows.
  if (session.hasOutputRoot) save = [report](QWidget*) { return saveForensicSessionReport(report); };
  CForensicReportDlg dialog(&host_.window(), report, intro, save,
                            [this] { help_.openHelpTopic(u"forensic-mode"); });
  dialog.exec();
}

// True means the caller may go on saving, false that the user has already been told why not.
// Saving is turned down in just one case: Forensic Mode is active and has no output root.
bool ForensicComponent::refuseEvidenceInMemoryOnly(std::u16string_view what) {
  const ForensicSession& session = forensicSession();
  if (!session.active || session.hasOutputRoot) return true;
  status_.setStatus(
      std::u16string(what) + u" is not saved: Forensic Mode (memory only) saves nothing on this computer.",
      true);
  refuseInMemoryOnly(&host_.window(), what);
  return false;
}

void ForensicComponent::showForensicLaunchBuilder() {
  CForensicLaunchDlg dialog(&host_.window(), [this] { help_.openHelpTopic(u"forensic-mode"); });
  dialog.exec();
}

void ForensicComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IForensicField>(*this);
  peers.offer<IMemoryOnlyRefusals>(*this);
}

// Both peers must have been offered by now; showForensicReport reaches the trace and the store
// through them.
void ForensicComponent::takePanePeers(const PeerDirectory& peers) {
  peers_.take(
      {.investigations = peers.take<IReportedInvestigations>(), .evidence = peers.take<IReportedEvidence>()});
}

}  // namespace qv::app
