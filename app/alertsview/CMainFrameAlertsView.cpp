// The main frame's side of the Alert Events view: the rows it reads from the alert history (or this
// session's events), the preview, opening an event's record, marking events read, copying from the
// event's file, what an event links to, and the actions on an event's alert.

#include <algorithm>

#include "app/alerts/AlertsComponent.h"
#include "app/alertsview/AlertEventText.h"
#include "app/alertsview/AlertFileLocation.h"
#include "app/alertsview/CAlertsView.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "documents/session/DocumentSession.h"
#include "incidents/store/IncidentStore.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kMaxAlertRows = 5'000;
constexpr std::u16string_view kAlertsViewKey = u"alerts";

std::u16string goneFileText(const std::u16string& path) {
  return u"The file of this alert is no longer available (deleted or rotated away): " + path;
}

}  // namespace

void CMainFrame::addAlertsView() {
  auto view = std::make_unique<CAlertsView>();
  alertsView_ = view.get();
  view->rows = [this] { return alertRows(); };
  view->preview = [this](const AlertRow& row) { return alertEventPreview(row); };
  view->openTrigger = [this](const AlertRow& row) { goToAlertRecord(row); };
  view->markRead = [this](const AlertRow* row) { markAlertEventsRead(row); };
  view->reveal = [this](const std::u16string& path) { explorer_->revealPathInExplorer(path); };
  view->copyFromFile = [this](const AlertRow& row, bool wholeLine) { copyAlertEventText(row, wholeLine); };
  view->links = [this](const AlertRow& row) { return alertEventLinks(row); };
  view->onAction = [this](const AlertRow& row, AlertEventAction action) {
    runAlertEventAction(row, alertEventLinks(row), action);
  };
  view->actionAvailable = [this](AlertEventAction action) { return alertEventActionAvailable(action); };
  view->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  view->exportTable = [this](TableExportRequest request) { tableExport().exportTable(std::move(request)); };
  view->setUnreadCount(alerts().unreadAlertCount());
  toolPanel_->addView(std::move(view));
}

std::vector<AlertRow> CMainFrame::alertRows() const {
  std::vector<AlertRow> rows;
  if (alerts().alertHistory()) {
    AlertHistoryFilter filter;
    filter.limit = kMaxAlertRows;
    for (const AlertHistoryEntry& entry : alerts().alertHistory()->query(filter)) {
      AlertRow row;
      row.id = entry.id;
      row.time = entry.utc;
      row.alertName = alerts().alertHistory()->textAt(entry.ruleName);
      row.path = alerts().alertHistory()->textAt(entry.path);
      row.fileIdentity = entry.fileIdentity;
      row.offset = entry.offset;
      row.matchLength = entry.length;
      row.matchCount = entry.count;
      row.unread = !entry.acked;
      row.alertNumber = entry.rule;
      rows.push_back(std::move(row));
    }
    return rows;
  }
  if (!alerts().alertEngine()) return rows;
  const auto& recent = alerts().alertEngine()->recentEvents();
  for (auto event = recent.rbegin(); event != recent.rend() && rows.size() < kMaxAlertRows; ++event) {
    AlertRow row;
    row.sequence = event->sequence;
    row.time = event->location.time;
    row.alertName = event->ruleName;
    if (const DocumentSession* session =
            workspace_ ? workspace_->findEntryById(event->location.docId) : nullptr)
      row.path = session->path();
    else if (const AlertRule* rule = alerts().alertEngine()->findRule(event->rule))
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

std::u16string CMainFrame::alertEventPreview(const AlertRow& row) const {
  if (!alerts().alertHistory() || row.id == 0) return {};
  const std::optional<AlertHistoryRecord> record = alerts().alertHistory()->readRecordAt(row.id);
  return record ? record->preview : std::u16string();
}

void CMainFrame::goToAlertRecord(const AlertRow& row) {
  if (row.id == 0 || !alerts().alertHistory()) {
    if (alerts().alertEngine())
      for (const AlertEvent& event : alerts().alertEngine()->recentEvents())
        if (event.sequence == row.sequence) return alerts().showAlertEventRecord(event);
    setStatus(u"This alert is no longer in the session list.", true);
    return;
  }
  const AlertFileLocation where =
      locateAlertFile(row.fileIdentity, row.path, workspace_.get(), alerts().alertHistory());
  std::optional<std::uint32_t> documentId;
  if (where.kind == AlertFileKind::open) {
    documentId = where.documentId;
  } else if (where.kind != AlertFileKind::gone) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(where.path);
    openFiles(open);
    documentId = workspace_ ? workspace_->findOpenDocument(where.path) : std::nullopt;
    // Another file opened under the name is not the one that matched.
    const DocumentSession* opened = documentId ? workspace_->findEntryById(*documentId) : nullptr;
    if (opened == nullptr || (row.fileIdentity != FileIdentity{} && opened->identity() != row.fileIdentity))
      documentId.reset();
  }
  DocumentSession* session = documentId ? workspace_->findEntryById(*documentId) : nullptr;
  const std::vector<std::uint32_t> views =
      session ? workspace_->viewsOfDocument(*documentId) : std::vector<std::uint32_t>{};
  if (session == nullptr || views.empty() || !workspace_->activateDocument(views.front())) {
    setStatus(goneFileText(row.path), true);
    return;
  }
  lastActivatedView_ = views.front();
  refreshWorkspaceView();
  if (row.offset < session->size())
    selectInActiveView(row.offset, row.offset + std::max<std::uint32_t>(row.matchLength, 1));
  else
    setStatus(u"The alert's position is past the end of the file now (the file was truncated).", true);
  if (workspaceView_ != nullptr) workspaceView_->focusActiveView();
  if (row.unread) {
    alerts().alertHistory()->markRead(row.id);
    refreshAlertViews();
    updateTrayIcon();
  }
  updateStatusStrip();
}

void CMainFrame::markAlertEventsRead(const AlertRow* row) {
  if (row == nullptr) {
    alerts().markAlertsRead();
    return;
  }
  if (row->id != 0 && alerts().alertHistory()) {
    alerts().alertHistory()->markRead(row->id);
  } else if (alerts().alertEngine()) {
    alerts().alertEngine()->markAllRead();
  }
  refreshAlertViews();
  updateTrayIcon();
  updateStatusStrip();
}

void CMainFrame::copyAlertEventText(const AlertRow& row, bool wholeLine) {
  const AlertFileLocation where =
      locateAlertFile(row.fileIdentity, row.path, workspace_.get(), alerts().alertHistory());
  if (where.kind == AlertFileKind::gone) {
    setStatus(goneFileText(row.path), true);
    return;
  }
  TextEncoding encoding;
  if (const DocumentSession* session =
          where.kind == AlertFileKind::open ? workspace_->findEntryById(where.documentId) : nullptr)
    encoding = session->encoding();
  const Result<std::u16string> text =
      readAlertEventText(where.path, encoding, row.offset, row.matchLength, wholeLine);
  if (!text) {
    setStatus(goneFileText(row.path), true);
    return;
  }
  ui::copyTextToClipboard(*text, wholeLine ? u"the line" : u"the match", true, false);
}

AlertEventLinks CMainFrame::alertEventLinks(const AlertRow& row) const {
  // An event links to its alert by id when the row knows it, else by number, and to the incident it
  // started or joined: this session's by its sequence, a stored one by the history record the incident
  // keeps.
  AlertEventLinks links;
  if (row.sequence != 0) links.incidentId = incidents_->incidentOfEvent(row.sequence);
  const std::shared_ptr<IncidentStore>& incidentStore = incidents_->incidentStore();
  if (links.incidentId.empty() && row.id != 0 && incidentStore) {
    for (const OccurrenceSummary& summary : incidentStore->summaries(IncidentQuery{}).summaries)
      if (summary.historyRecord == row.id) links.incidentId = summary.id;
  }
  if (!links.incidentId.empty() && incidentStore)
    if (const auto summary = incidentStore->find(links.incidentId))
      links.evidenceAsLog = isFinishedState(summary->state) && summary->items > 0;
  if (!alerts().alertStore()) return links;
  std::optional<AlertDefinition> alert;
  if (!row.alertId.empty()) alert = alerts().alertStore()->find(row.alertId);
  if (!alert && row.alertNumber != 0) alert = alerts().alertStore()->findByNumber(row.alertNumber);
  if (alert) {
    links.alertId = alert->id;
    links.alertEnabled = alert->enabled;
  }
  return links;
}

bool CMainFrame::alertEventActionAvailable(AlertEventAction action) const {
  switch (action) {
    case AlertEventAction::editDefinition:
    case AlertEventAction::manageAlert:
    case AlertEventAction::showRelationships:
    case AlertEventAction::toggleEnabled:
    case AlertEventAction::evaluationTrace:
      // Without a definition or an incident the action itself says why nothing happens.
      return true;
    case AlertEventAction::viewIncident:
      return incidents_->incidentsView() != nullptr;
    case AlertEventAction::openEvidenceAsLog:
      // A store still opening has no service to export with yet.
      return incidents_->incidentService() != nullptr || !incidents_->incidentStore();
    default:
      return false;
  }
}

void CMainFrame::runAlertEventAction(const AlertRow& row, const AlertEventLinks& links,
                                     AlertEventAction action) {
  if (!alertEventActionAvailable(action)) return;
  if (action == AlertEventAction::viewIncident || action == AlertEventAction::evaluationTrace ||
      action == AlertEventAction::openEvidenceAsLog) {
    if (links.incidentId.empty()) {
      setStatus(
          u"This alert event has no incident (none was kept, or the alert history is off): its "
          u"evaluation trace and evidence were not recorded.",
          true);
      return;
    }
    if (action == AlertEventAction::viewIncident) {
      showToolView(incidents_->incidentsView()->toolKey(), true);
      incidents_->incidentsView()->showIncident(links.incidentId);
    } else if (action == AlertEventAction::evaluationTrace) {
      incidents_->showEvaluationTrace(links.incidentId);
    } else if (const std::shared_ptr<IncidentStore>& store = incidents_->incidentStore()) {
      for (const OccurrenceSummary& summary : store->summaries(IncidentQuery{}).summaries)
        if (summary.id == links.incidentId) return incidents_->openIncident(summary);
    }
    return;
  }
  if (!alerts().alertStore()) {
    setStatus(u"Alert definitions are not available here (safe mode or a linked window).", true);
    return;
  }
  const std::optional<AlertDefinition> alert =
      links.alertId.empty() ? std::nullopt : alerts().alertStore()->find(links.alertId);
  if (!alert) {
    setStatus(
        format(u"The alert definition of this event (\"{}\"{}) no longer exists - it was deleted.",
               row.alertName, row.alertNumber == 0 ? std::u16string() : format(u", #{}", row.alertNumber)),
        true);
    return;
  }
  switch (action) {
    case AlertEventAction::editDefinition: {
      AlertDefinition edited = *alert;
      std::u16string message;
      const std::optional<bool> saved = alerts().runAlertEdit(this, edited, &message);
      if (!saved) return;
      if (!*saved) {
        setStatus(u"The alert could not be saved: " + message, true);
        return;
      }
      alerts().reevaluateAlerts();
      updateStatusStrip();
      setStatus(format(u"Alert \"{}\" saved", edited.name), false);
      return;
    }
    case AlertEventAction::manageAlert:
      showManageAlerts(nullptr, alert->id, {});
      return;
    case AlertEventAction::showRelationships:
      showManageAlerts(nullptr, alert->id, links.incidentId);
      return;
    case AlertEventAction::toggleEnabled:
      if (alerts().setAlertEnabled(alert->id, !alert->enabled))
        setStatus(format(u"Alert \"{}\" {}", alert->name, alert->enabled ? u"disabled" : u"enabled"), false);
      return;
    default:
      return;
  }
}

void CMainFrame::refreshAlertViews() {
  if (alertsView_ != nullptr) {
    alertsView_->setUnreadCount(alerts().unreadAlertCount());
    alertsView_->markStale();
    if (alertsView_->active()) alertsView_->refresh();
  }
  if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
}

void CMainFrame::OnAlertHistoryLoaded() {
  if (alerts().alertHistory()) {
    const std::u16string health = alerts().alertHistory()->healthText();
    const std::u16string path = start_->paths.dataFolder + u"/alerts.jsonl";
    if (!health.empty()) {
      const std::u16string text = u"Alert history: " + health;
      if (health != alerts().alertHistoryHealthShown()) {
        alerts().alertHistoryHealthShown() = health;
        appLogError(LogCategory::Alerts, text, path);
        setProblem(FrameProblem{u"alert-history", text, path, kProblemError,
                                static_cast<std::uint8_t>(ProblemSource::Alerts),
                                ProblemTarget{ProblemTargetKind::File, path, std::nullopt}});
        setStatus(text, true);
      }
    } else if (!alerts().alertHistoryHealthShown().empty()) {
      // The history writes again: what it reported is over.
      alerts().alertHistoryHealthShown().clear();
      clearProblem(u"alert-history");
    }
  }
  refreshAlertViews();
}

void CMainFrame::showAlertsView() {
  showToolView(kAlertsViewKey, true);
}

}  // namespace qv::app
