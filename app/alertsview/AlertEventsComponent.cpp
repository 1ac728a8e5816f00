// The Alert Events view's side in the window: the rows it reads from the alert history (or this
// session's events), the preview, opening an event's record, marking events read, copying from the
// event's file, what an event links to, and the actions on an event's alert.

#include "app/alertsview/AlertEventsComponent.h"
#include "app/alertsview/IEventIncidents.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"

#include <algorithm>

#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alertsview/AlertEventText.h"
#include "app/alertsview/AlertFileLocation.h"
#include "app/alertsview/CAlertsView.h"
#include "app/alertsview/IAlertEventsHost.h"
#include "app/alertsview/IAlertRecords.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/SizeText.h"
#include "documents/session/DocumentSession.h"
#include "incidents/store/IncidentStore.h"
#include "ipc/message/IpcCommand.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The limit for both sources of rows, the history query and the session's events.
constexpr std::size_t kMaxAlertRows = 5'000;
constexpr std::u16string_view kAlertsViewKey = u"alerts";

std::u16string goneFileText(const std::u16string& path) {
  return u"The file of this alert is no longer available (deleted or rotated away): " + path;
}

// The file is there, but its line went with a truncation or a rewrite: other bytes stand at its place.
std::u16string rewrittenFileText(const std::u16string& path) {
  return u"The file of this alert no longer holds its line (truncated or rewritten since): " + path;
}

// A compressed copy of the rotated file whose record could not be checked: a limit, not a lost file.
std::u16string tooDeepText(const std::u16string& copy) {
  // The size is made from the constant that also limits the decoding, so that message and limit
  // change together.
  return u"The alert's file was rotated and compressed since, but its record lies past the first " +
         formatByteSize(kMaxAlertDecodedBytes) + u" of " + std::u16string(fileNameOfPath(copy)) +
         u", as far as Varnek decodes to recognise a copy: open it and go to the record by hand";
}

}  // namespace

// peers_ is still empty after construction: takePeers() has to run before a view callback or an
// action uses it.
AlertEventsComponent::AlertEventsComponent(const FrameServices& services, IAlertEventsHost& host,
                                           IAlertRecords& alerts)
    : dataFolder_(services.start.paths.dataFolder),
      host_(host),
      strip_(services.strip),
      alerts_(alerts),
      status_(services.status),
      problems_(services.problems) {}

// The caller owns the view; alertsView_ is a plain pointer to the one made last, used by
// refreshAlertViews(). The callbacks capture this component, so it has to outlive their use.
std::unique_ptr<IToolView> AlertEventsComponent::makeToolView() {
  auto view = std::make_unique<CAlertsView>();
  alertsView_ = view.get();
  view->rows = [this] { return alertRows(); };
  view->preview = [this](const AlertRow& row) { return alertEventPreview(row); };
  view->openTrigger = [this](const AlertRow& row) { goToAlertRecord(row); };
  // A null row stands for all alerts, see markAlertEventsRead().
  view->markRead = [this](const AlertRow* row) { markAlertEventsRead(row); };
  view->reveal = [this](const std::u16string& path) { peers_->explorer.revealPathInExplorer(path); };
  view->copyFromFile = [this](const AlertRow& row, bool wholeLine) { copyAlertEventText(row, wholeLine); };
  view->links = [this](const AlertRow& row) { return alertEventLinks(row); };
  view->onAction = [this](const AlertRow& row, AlertEventAction action) {
    // The links are looked up again at the moment of the action, since the alert or incident may
    // have changed since the view last asked for them.
    runAlertEventAction(row, alertEventLinks(row), action);
  };
  view->actionAvailable = [this](AlertEventAction action) { return alertEventActionAvailable(action); };
  view->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  view->exportTable = [this](TableExportRequest request) { host_.exportTable(std::move(request)); };
  view->setUnreadCount(alerts_.unreadAlertCount());
  return view;
}

// Rows come from one source or the other, never mixed. A row from the history has id set and
// sequence 0; a row of this session has sequence set and id 0. The other methods tell the two
// apart by these fields. alertId is filled in neither case, so alertEventLinks() finds the alert
// of such a row by its number.
std::vector<AlertRow> AlertEventsComponent::alertRows() const {
  std::vector<AlertRow> rows;
  if (AlertHistory* history = alerts_.alertHistory()) {
    AlertHistoryFilter filter;
    filter.limit = kMaxAlertRows;
    for (const AlertHistoryEntry& entry : history->query(filter)) {
      AlertRow row;
      row.id = entry.id;
      row.time = entry.utc;
      row.alertName = history->textAt(entry.ruleName);
      row.path = history->textAt(entry.path);
      row.fileIdentity = entry.fileIdentity;
      row.offset = entry.offset;
      row.matchLength = entry.length;
      row.matchCount = entry.count;
      row.unread = !entry.acked;
      row.alertNumber = entry.rule;
      rows.push_back(std::move(row));
    }
    // Returned even when the query found nothing: with a history present, the session's events are
    // not a fallback for an empty one.
    return rows;
  }
  const AlertEngine* engine = alerts_.alertEngine();
  if (engine == nullptr) return rows;
  const Workspace* workspace = host_.workspace();
  const auto& recent = engine->recentEvents();
  // Read backwards, from the end of the engine's list, so that when there are more events than the
  // limit it is those at the front that are left out.
  for (auto event = recent.rbegin(); event != recent.rend() && rows.size() < kMaxAlertRows; ++event) {
    AlertRow row;
    row.sequence = event->sequence;
    row.time = event->location.time;
    row.alertName = event->ruleName;
    // The path of the document comes first, then the path of the rule that fired. When the
    // document is no longer in the workspace and the rule is gone too, the path stays empty.
    if (const DocumentSession* session =
            workspace != nullptr ? workspace->findEntryById(event->location.docId) : nullptr)
      row.path = session->path();
    else if (const AlertRule* rule = engine->findRule(event->rule))
      row.path = rule->path;
    row.fileIdentity = event->location.fileIdentity;
    row.offset = event->location.offset;
    row.matchLength = event->location.length;
    row.matchCount = event->count;
    row.unread = event->unread;
    row.alertNumber = event->rule;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Read for one row at a time, since the rows carry no preview and each needs its full record from
// the history. Session rows, and records that cannot be read, give an empty text.
std::u16string AlertEventsComponent::alertEventPreview(const AlertRow& row) const {
  AlertHistory* history = alerts_.alertHistory();
  if (history == nullptr || row.id == 0) return {};
  const std::optional<AlertHistoryRecord> record = history->readRecordAt(row.id);
  return record ? record->preview : std::u16string();
}

// Works in three stages: find where the event's file is now, get a tab for it, then select the
// match there. A session event skips all of this and is handed to the alerts side by its sequence.
// Each stage that fails ends with a status message and leaves the row unread.
void AlertEventsComponent::goToAlertRecord(const AlertRow& row) {
  AlertHistory* history = alerts_.alertHistory();
  if (row.id == 0 || history == nullptr) {
    // The engine's list is searched again because the event may have left it since the row was
    // made; then only the message below remains.
    if (const AlertEngine* engine = alerts_.alertEngine())
      for (const AlertEvent& event : engine->recentEvents())
        if (event.sequence == row.sequence) return alerts_.showAlertEventRecord(event);
    status_.setStatus(u"This alert is no longer in the session list.", true);
    return;
  }
  Workspace* workspace = host_.workspace();
  const AlertFileLocation where = locateEventFile(row);
  if (where.kind == AlertFileKind::compressed) return openCompressedAlertFile(row, where.path);
  if (where.kind == AlertFileKind::compressedTooDeep) {
    status_.setStatus(tooDeepText(where.path), true);
    return;
  }
  if (where.kind == AlertFileKind::rewritten) {
    status_.setStatus(rewrittenFileText(row.path), true);
    return;
  }
  // Stays empty when the file is gone, which leads to the same message as a file that could not be
  // opened.
  std::optional<std::uint32_t> documentId;
  if (where.kind == AlertFileKind::open) {
    documentId = where.documentId;
  } else if (where.kind != AlertFileKind::gone) {
    // The file exists but has no tab: it is opened under the path where it was found, which may
    // differ from row.path after a rotation.
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(where.path);
    host_.openFiles(open);
    // Looked up right after openFiles(), so this works only for files whose tab exists when that
    // call returns; compressed logs took their own way above for this reason.
    documentId = workspace != nullptr ? workspace->findOpenDocument(where.path) : std::nullopt;
    // Another file opened under the name is not the one that matched; a copy is a file of its own, known
    // by the bytes around the match.
    const DocumentSession* opened = documentId ? workspace->findEntryById(*documentId) : nullptr;
    // An empty identity in the row means that none was recorded, and the comparison is left out.
    // documentId can only be set here when workspace is not null, so the lookup above needs no
    // check of its own.
    if (opened == nullptr || (where.kind != AlertFileKind::copied && row.fileIdentity != FileIdentity{} &&
                              opened->identity() != row.fileIdentity))
      documentId.reset();
  }
  DocumentSession* session = documentId ? workspace->findEntryById(*documentId) : nullptr;
  // The tab has to be active before the selection below, because goToRange() is given offsets and
  // no document.
  if (session == nullptr || !host_.activateDocumentTab(*documentId)) {
    status_.setStatus(goneFileText(row.path), true);
    return;
  }
  // A tab opened now on the file a rotation renamed or moved shows that file's record: it keeps the
  // file at the next rotation instead of taking the one that gets its name.
  if (where.kind == AlertFileKind::moved || where.kind == AlertFileKind::renamed)
    session->follow().setRotationFollowMode(DocumentFollower::kFollowOriginalFile);
  // A match without a recorded length selects one byte: offset 500 and length 0 give the range 500
  // to 501. An offset equal to the size is already past the end, as after a truncation to exactly
  // that length.
  if (row.offset < session->size())
    peers_->toolViews.goToRange(row.offset, row.offset + std::max<std::uint32_t>(row.matchLength, 1));
  else
    status_.setStatus(u"The alert's position is past the end of the file now (the file was truncated).",
                      true);
  host_.focusActiveView();
  // Reached also when the position was past the end: the user has then been shown the file and
  // told why there is no selection.
  markRowRead(row);
}

// Shared by opening and copying, so that both judge the file alike. locateAlertFile() does the
// search; this method supplies the stored fingerprints and afterwards checks session events, which
// have none.
AlertFileLocation AlertEventsComponent::locateEventFile(const AlertRow& row) const {
  AlertHistory* history = alerts_.alertHistory();
  // The bytes around the match, by which a copy compressed after a rotation is known.
  std::optional<AlertFileBytes> bytes;
  // Only a stored record has the fingerprints; without them a null pointer is passed on.
  if (history != nullptr && row.id != 0)
    if (const std::optional<AlertHistoryRecord> record = history->readRecordAt(row.id))
      bytes = AlertFileBytes{record->offset,
                             {record->fingerprint, record->fpBefore, record->fpMatch, record->fpAfter}};
  AlertFileLocation where =
      locateAlertFile(row.fileIdentity, row.path, host_.workspace(), history, bytes ? &*bytes : nullptr);
  // An event of this session without a history record: its tab's file truncated and written again since
  // (the same file, a new generation) holds other lines at its offset.
  if (where.kind == AlertFileKind::open && !bytes && row.sequence != 0)
    if (const AlertEngine* engine = alerts_.alertEngine())
      for (const AlertEvent& event : engine->recentEvents())
        if (event.sequence == row.sequence) {
          const Workspace* workspace = host_.workspace();
          const DocumentSession* session = workspace ? workspace->findEntryById(where.documentId) : nullptr;
          // The file identity is the same after a truncation, so only the generation tells the old
          // content from the new.
          if (session != nullptr && session->generation() != event.location.fileGeneration)
            where.kind = AlertFileKind::rewritten;
        }
  return where;
}

// Takes a copy that locateEventFile() has already matched to the event; nothing is checked again
// here.
void AlertEventsComponent::openCompressedAlertFile(const AlertRow& row, const std::u16string& copy) {
  // A compressed log opens on a worker: its tab comes, at the record, when it is decoded that far.
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(copy);
  // The offset needs no conversion: it counts in the decoded text, where the bytes stand as they
  // did in the file before it was compressed.
  open.offset = row.offset;
  open.length = std::max<std::uint32_t>(row.matchLength, 1);
  host_.openFiles(open);
  status_.setStatus(u"The alert's file was rotated and compressed since: opening " +
                        std::u16string(fileNameOfPath(copy)) + u" at the record",
                    false);
  // Marked when the opening is requested, not when the tab appears, as the worker does not report
  // back to this method.
  markRowRead(row);
}

// Expects a row from the history, as both callers have turned session rows away before. The record
// is marked first and the views are refreshed after it, so that they count the new state. A row
// already read changes only the status strip.
void AlertEventsComponent::markRowRead(const AlertRow& row) {
  AlertHistory* history = alerts_.alertHistory();
  if (row.unread && history != nullptr) {
    history->markRead(row.id);
    peers_->incidents.acknowledgeIncidentsOfEvent(row.id);
    refreshAlertViews();
    host_.updateTrayIcon();
  }
  strip_.updateStatusStrip();
}

// Three cases: no row marks everything through the alerts side, a stored row marks its own record
// and acknowledges its incidents, and any other row goes to the engine.
void AlertEventsComponent::markAlertEventsRead(const AlertRow* row) {
  if (row == nullptr) {
    alerts_.markAlertsRead();
    return;
  }
  if (AlertHistory* history = alerts_.alertHistory(); row->id != 0 && history != nullptr) {
    history->markRead(row->id);
    peers_->incidents.acknowledgeIncidentsOfEvent(row->id);
  } else if (AlertEngine* engine = alerts_.alertEngine()) {
    // The engine is given no single event here: the call covers its whole session list.
    engine->markAllRead();
  }
  refreshAlertViews();
  host_.updateTrayIcon();
  strip_.updateStatusStrip();
}

// Reads the file directly and opens no tab, so neither the active document nor the row's unread
// state changes. The kinds that cannot give the right bytes are refused first; the others are read
// from where.path, which may be a renamed, moved or compressed copy.
void AlertEventsComponent::copyAlertEventText(const AlertRow& row, bool wholeLine) {
  Workspace* workspace = host_.workspace();
  const AlertFileLocation where = locateEventFile(row);
  if (where.kind == AlertFileKind::compressedTooDeep) {
    status_.setStatus(tooDeepText(where.path), true);
    return;
  }
  if (where.kind == AlertFileKind::gone) {
    status_.setStatus(goneFileText(row.path), true);
    return;
  }
  if (where.kind == AlertFileKind::rewritten) {
    status_.setStatus(rewrittenFileText(row.path), true);
    return;
  }
  // Only an open document knows its encoding; for a file without a tab the default TextEncoding is
  // used.
  TextEncoding encoding;
  if (const DocumentSession* session =
          where.kind == AlertFileKind::open ? workspace->findEntryById(where.documentId) : nullptr)
    encoding = session->encoding();
  const Result<std::u16string> text = readAlertEventText(where.path, encoding, row.offset, row.matchLength,
                                                         wholeLine, where.kind == AlertFileKind::compressed);
  // A failed read, whatever its cause, is reported as a file no longer available.
  if (!text) {
    status_.setStatus(goneFileText(row.path), true);
    return;
  }
  ui::copyTextToClipboard(*text, wholeLine ? u"the line" : u"the match", true, false);
}

// Computed from the stores at each call and never kept, so the result shows their state at that
// time. Parts that cannot be found stay at their defaults, which the actions then explain to the
// user.
AlertEventLinks AlertEventsComponent::alertEventLinks(const AlertRow& row) const {
  // An event links to its alert by id when the row knows it, else by number, and to the incident it
  // started or joined: this session's by its sequence, a stored one by the history record the incident
  // keeps.
  AlertEventLinks links;
  if (row.sequence != 0) links.incidentId = peers_->incidents.incidentOfEvent(row.sequence);
  const std::shared_ptr<IncidentStore> incidentStore = peers_->incidents.incidentStore();
  // Session lookup failed or did not apply, so all summaries are searched for the one that names
  // this history record. Should several name it, the last one is taken.
  if (links.incidentId.empty() && row.id != 0 && incidentStore) {
    for (const OccurrenceSummary& summary : incidentStore->summaries(IncidentQuery{}).summaries)
      if (summary.historyRecord == row.id) links.incidentId = summary.id;
  }
  // Evidence can be opened as a log only when the incident is finished and has items: a finished
  // one with 0 items gives false.
  if (!links.incidentId.empty() && incidentStore)
    if (const auto summary = incidentStore->find(links.incidentId))
      links.evidenceAsLog = isFinishedState(summary->state) && summary->items > 0;
  const AlertDefinitionStore* store = alerts_.alertStore();
  if (store == nullptr) return links;
  std::optional<AlertDefinition> alert;
  // The id is tried first, and the number also serves when the id is no longer in the store.
  // Number 0 means that the row knows none.
  if (!row.alertId.empty()) alert = store->find(row.alertId);
  if (!alert && row.alertNumber != 0) alert = store->findByNumber(row.alertNumber);
  if (alert) {
    links.alertId = alert->id;
    links.alertEnabled = alert->enabled;
  }
  return links;
}

// Answers for the kind of action, not for a certain row. runAlertEventAction() asks it again, so a
// command that arrives while the view has it greyed does nothing.
bool AlertEventsComponent::alertEventActionAvailable(AlertEventAction action) const {
  switch (action) {
    case AlertEventAction::editDefinition:
    case AlertEventAction::manageAlert:
    case AlertEventAction::showRelationships:
    case AlertEventAction::toggleEnabled:
    case AlertEventAction::evaluationTrace:
      // Without a definition or an incident the action itself says why nothing happens.
      return true;
    case AlertEventAction::viewIncident:
      return peers_->incidents.hasIncidentsView();
    // Unavailable only while there is a store but no service. With no store at all it stays
    // available, so that a row without an incident still gets its explanation.
    case AlertEventAction::openEvidenceAsLog:
      // A store still opening has no service to export with yet.
      return peers_->incidents.incidentService() != nullptr || !peers_->incidents.incidentStore();
    default:
      return false;
  }
}

// Splits the actions in two groups: three need the event's incident and are handled here, the
// others need its alert definition and go to runDefinitionAction(). A new action has to be added
// to the condition below if it belongs to the first group.
void AlertEventsComponent::runAlertEventAction(const AlertRow& row, const AlertEventLinks& links,
                                               AlertEventAction action) {
  if (!alertEventActionAvailable(action)) return;
  if (action != AlertEventAction::viewIncident && action != AlertEventAction::evaluationTrace &&
      action != AlertEventAction::openEvidenceAsLog)
    return runDefinitionAction(row, links, action);
  if (links.incidentId.empty()) {
    status_.setStatus(
        u"This alert event has no incident (none was kept, or the alert history is off): its "
        u"evaluation trace and evidence were not recorded.",
        true);
    return;
  }
  if (action == AlertEventAction::viewIncident) {
    peers_->incidents.showIncidentInView(links.incidentId);
  } else if (action == AlertEventAction::evaluationTrace) {
    peers_->incidents.showEvaluationTrace(links.incidentId);
  } else if (const std::shared_ptr<IncidentStore> store = peers_->incidents.incidentStore()) {
    // openIncident() takes a whole summary, so the one with the linked id is looked for; if it has
    // left the store meanwhile, nothing is opened.
    for (const OccurrenceSummary& summary : store->summaries(IncidentQuery{}).summaries)
      if (summary.id == links.incidentId) return peers_->incidents.openIncident(summary);
  }
}

// Needs links from alertEventLinks(): an empty alertId there means that neither id nor number led
// to a definition, and is reported as a deleted alert.
void AlertEventsComponent::runDefinitionAction(const AlertRow& row, const AlertEventLinks& links,
                                               AlertEventAction action) {
  AlertDefinitionStore* store = alerts_.alertStore();
  if (store == nullptr) {
    status_.setStatus(u"Alert definitions are not available here (safe mode or a linked window).", true);
    return;
  }
  // A copy taken before any change, so later lines still see the definition as it was when the
  // action began.
  const std::optional<AlertDefinition> alert =
      links.alertId.empty() ? std::nullopt : store->find(links.alertId);
  if (!alert) {
    status_.setStatus(
        format(u"The alert definition of this event (\"{}\"{}) no longer exists - it was deleted.",
               row.alertName, row.alertNumber == 0 ? std::u16string() : format(u", #{}", row.alertNumber)),
        true);
    return;
  }
  switch (action) {
    case AlertEventAction::editDefinition: {
      AlertDefinition edited = *alert;
      // Three outcomes: an empty optional ends without a message, a failed check shows its
      // problem, and only a success goes on to evaluate the alerts again and report the save.
      const std::optional<Checked<void>> saved = alerts_.runAlertEdit(host_.dialogOwner(), edited);
      if (!saved) return;
      if (!*saved) {
        status_.setStatus(u"The alert could not be saved: " + saved->problem(), true);
        return;
      }
      alerts_.reevaluateAlerts();
      strip_.updateStatusStrip();
      status_.setStatus(format(u"Alert \"{}\" saved", edited.name), false);
      return;
    }
    case AlertEventAction::manageAlert:
      peers_->manageAlerts.showManageAlerts(nullptr, alert->id, {});
      return;
    // Opens the same window as managing the alert, but passes the incident too; its id is empty
    // when the event has none.
    case AlertEventAction::showRelationships:
      peers_->manageAlerts.showManageAlerts(nullptr, alert->id, links.incidentId);
      return;
    case AlertEventAction::toggleEnabled:
      // alert still holds the old state, so the word is the opposite of its flag: an alert with
      // enabled true is now "disabled". When the change is refused, no message is given here.
      if (alerts_.setAlertEnabled(alert->id, !alert->enabled))
        status_.setStatus(format(u"Alert \"{}\" {}", alert->name, alert->enabled ? u"disabled" : u"enabled"),
                          false);
      return;
    default:
      return;
  }
}

// Called after each change to the read state or the history. The unread count is set even on an
// inactive view, whose rows are only marked stale; an active one is refreshed at once. The pointer
// is null until makeToolView() has run.
void AlertEventsComponent::refreshAlertViews() {
  if (alertsView_ != nullptr) {
    alertsView_->setUnreadCount(alerts_.unreadAlertCount());
    alertsView_->markStale();
    if (alertsView_->active()) alertsView_->refresh();
  }
  if (CToolPanel* panel = peers_->toolViews.toolPanel()) panel->refreshActiveView();
}

// Reports a change in the history's health once. An empty health text means that there is nothing
// to report; without a history only the views are refreshed.
void AlertEventsComponent::OnAlertHistoryLoaded() {
  if (AlertHistory* history = alerts_.alertHistory()) {
    const std::u16string health = history->healthText();
    const std::u16string path = dataFolder_ + u"/alerts.jsonl";
    // A reference to text kept on the alerts side, so what was reported last is remembered between
    // calls.
    std::u16string& shown = alerts_.alertHistoryHealthShown();
    if (!health.empty()) {
      const std::u16string text = u"Alert history: " + health;
      // The same text again is not logged or shown twice; a different one replaces the stored text
      // and is reported anew.
      if (health != shown) {
        shown = health;
        appLogError(LogCategory::Alerts, text, path);
        problems_.setProblem(FrameProblem{u"alert-history", text, path, kProblemError,
                                          static_cast<std::uint8_t>(ProblemSource::Alerts),
                                          ProblemTarget{ProblemTargetKind::File, path, std::nullopt}},
                             false);
        status_.setStatus(text, true);
      }
    } else if (!shown.empty()) {
      // The history writes again: what it reported is over.
      shown.clear();
      // The key has to equal the one given to setProblem() above, or the entry would stay.
      problems_.clearProblem(u"alert-history");
    }
  }
  refreshAlertViews();
}

void AlertEventsComponent::showAlertsView() {
  peers_->toolViews.showToolView(kAlertsViewKey, true);
}

// The handler captures this component, so it has to live as long as the message can arrive. The
// message's number is not used.
void AlertEventsComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::AlertHistoryLoaded,
                            [this](std::uint64_t) { OnAlertHistoryLoaded(); });
}

// Fills peers_, which the methods above use without checking; it therefore has to run before the
// first of them is called.
void AlertEventsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.incidents = peers.take<IEventIncidents>(),
               .toolViews = peers.take<IToolViews>(),
               .explorer = peers.take<IExplorerReveal>(),
               .manageAlerts = peers.take<IManageAlertsWindow>()});
}

// Offers this one object under three interfaces, so other components depend on the role they need
// and not on this class.
void AlertEventsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IAlertEventViews>(*this);
  peers.offer<IAlertEventActions>(*this);
  peers.offer<IToolViewMaker>(*this);
}

}  // namespace qv::app
