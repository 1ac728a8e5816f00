#pragma once
// Alerts in one window: the alert definitions and the list the engine runs, the live alerts of the open
// documents, the engine that turns their matches into events, the history that keeps the events and their
// read state, the notifications and the notification-area icon, and the commands that step through a
// file's alerts and mark them read. Only the main or a standalone window runs the alerts of the data
// folder; a linked window keeps the store for its editor and no icon.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"
#include "app/alerts/IAiClientAlerts.h"
#include "app/alerts/IAlertServices.h"
#include "app/alertsview/IAlertRecords.h"
#include "app/fieldactions/IFieldAlerts.h"
#include "app/formatstudio/IStudioAlerts.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/reports/IAlertCounts.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/incidents/IFiredAlerts.h"
#include "app/inspector/IWatchedAlerts.h"
#include "app/jobsview/IJobAlerts.h"
#include "app/livesources/ILiveAlerts.h"
#include "app/managealerts/IManagedAlerts.h"
#include "app/monitoring/IMonitoredAlerts.h"
#include "app/series/ISeriesAlerts.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "search/livealerts/LiveAlertMatch.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QMenu;
class QWidget;

namespace qv {
class AlertDefinitionStore;
class AlertEngine;
class AlertHistory;
class INotificationService;
class LiveAlertScanner;
struct NotificationRequest;
struct ReplacedFile;
}  // namespace qv

namespace qv::app {

struct FrameServices;

struct AlertEditorContext;
class CommandTable;
class IActiveViewSource;
class IAlertActivations;
class IAlertEditorTargets;
class IAlertEventViews;
class IAlertMonitoring;
class IAlertIncidents;
class IAlertCounterPicker;
class IAlertsHost;
class IEvidenceMetricSets;
class IFindQueries;
class IFollowedSeries;
class IManageAlertsWindow;
class IProblemsList;
class IRecentEntries;
class IProblemSink;
class ISettingsSource;
class IStatusSink;
class IStatusStrip;
class IToolViews;
class TrayNotifier;

class AlertsComponent : public IFrameComponent,
                        public IManagedAlerts,
                        public IAlertRecords,
                        public IAlertCounts,
                        public IMonitoredAlerts,
                        public IFiredAlerts,
                        public IAiClientAlerts,
                        public ISeriesAlerts,
                        public IAlertServices,
                        public IWatchedAlerts,
                        public IFieldAlerts,
                        public ILiveAlerts,
                        public IStudioAlerts,
                        public IJobAlerts {
 public:
  AlertsComponent(const FrameServices& services, WindowRole role, IAlertsHost& host,
                  IAlertActivations& activations, const IProblemsList& problemKeys);
  AlertsComponent(const AlertsComponent&) = delete;
  AlertsComponent& operator=(const AlertsComponent&) = delete;
  ~AlertsComponent();

  // The incidents its fired events go to, the Alert Events view that shows them, background
  // monitoring, whose documents its live alerts read, the dated series a document follows, the tool
  // panel that selects an event's range, the find bar a new alert takes its query from and Manage
  // Alerts with the counters and Metric Sets its editor offers, and the recent folders its Open dialog
  // starts in, all made after it and released after it or
  // before it: taken from the peers once every component is made, let go of before any is released.
  struct Peers {
    IAlertIncidents& incidents;
    IAlertEventViews& views;
    IAlertMonitoring& monitoring;
    const IFollowedSeries& series;
    IToolViews& toolViews;
    const IFindQueries& finds;
    IManageAlertsWindow& manageAlerts;
    IAlertCounterPicker& counters;
    IEvidenceMetricSets& metricSets;
    IRecentEntries& recent;
    IAlertEditorTargets& editorTargets;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) override { role_ = role; }
  // Next/Previous Alert, Mark All Alerts as Read, Show Alerts, Add Alert and Manage Alerts.
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  // The store of the data folder's alert definitions; the running list taken from it outside a linked
  // window, once the rules an earlier version kept in the settings moved into it.
  void loadAlertStore(const std::u16string& folder);
  AlertDefinitionStore* alertStore() const override { return alertStore_.get(); }
  // The alert engine's list; empty in safe mode.
  std::vector<AlertDefinition>& alertDefinitions() { return alertDefinitions_; }
  const std::vector<AlertDefinition>& alertDefinitions() const override { return alertDefinitions_; }
  std::optional<std::vector<AlertDefinition>> storedAlerts() const override;
  bool alertsRunning() const override { return alertEngine_ != nullptr; }
  AlertEngine* alertEngine() const override { return alertEngine_.get(); }
  AlertHistory* alertHistory() const override { return alertHistory_.get(); }
  const AlertDefinition* findAlertDefinition(std::uint32_t rule) const override;
  void markAlertRecordRead(std::uint64_t record) override;
  // Null until the alert services start.
  TrayNotifier* trayNotifier() const { return alertNotifier_.get(); }
  TrayNotifier& alertNotifier() { return *alertNotifier_; }
  // The history's failure last reported.
  std::u16string& alertHistoryHealthShown() override { return alertHistoryHealthShown_; }

  // The notifier, the actions, the engine and, outside safe and Forensic Mode, the history (at start).
  void startAlertServices() override;
  // Makes the alert history unless there is one, it is switched off, or the window runs in safe or
  // Forensic Mode; false when none was made now.
  bool createAlertHistory();
  // The alert definitions of the data folder (none in safe mode); the alert history, the incident
  // store and the alert engine, once per data folder: not in a linked window.
  void servicesStarted() override;
  void migrateSettingsAlertRules();
  // Fired events are recorded in the history, shown in the status strip, and the summary timer re-armed.
  void onAlertsFired(std::vector<AlertEvent> events) override;
  std::vector<AlertEvent> onMetricHit(std::uint32_t number, std::shared_ptr<const AlertMetricHit> hit,
                                      std::int64_t now) override;
  // The history id of the event's record, or 0 when no history is kept.
  std::uint64_t recordAlertEvent(const AlertEvent& event);
  // Gives a record the alert could not test its note, logs it and keeps it for the alert's status.
  void describeUntested(DocumentSession& session, LiveAlertMatch& match);
  // Unread events of the history, or of the engine's recent events without a history.
  std::uint64_t unreadAlertCount() const override;
  std::uint64_t enabledAlertCount() const override;
  // Every event read (Mark All Alerts as Read).
  void markAlertsRead() override;
  // Next (true) or previous alert of the active tab's file, from its caret.
  void stepAlertInFile(bool next);
  // The summary timer: the summaries that are due, and the timer armed for the next one.
  void onSummaryTimer();
  void shutdown() override;
  void rescheduleSummaries();
  // The alert's tab comes to the front with its match selected, and the window with it.
  void showAlertEventRecord(const AlertEvent& event) override;
  // Whether the user sees the window, so that new events count as read in the engine's list.
  bool isUserLooking() const;
  // The Problems entries of the running rules (a pattern that does not compile, a condition on an
  // application log's old 'message' field), then those of the definitions: each alert file that cannot be
  // read and each enabled alert that cannot run.
  void refreshAlertRuleProblems() override;
  void refreshAlertDefinitionProblems();
  // Gives an opened document the live alerts that apply to its file.
  void applyDocumentLiveAlerts(std::uint32_t documentId) override;
  // (AlertsMonitored.cpp) The live alerts of a document background monitoring reads.
  void applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) override;
  std::optional<std::uint64_t> linesEvaluated(std::uint32_t documentId) const override;
  void forgetLiveAlerts(std::uint32_t documentId) override;
  // The matches of a document's live alerts handed to the engine.
  void takeAlertMatches(std::uint32_t documentId) override;
  std::optional<std::u16string> untestedNote(std::uint32_t documentId,
                                             std::uint32_t alertNumber) const override;
  // A file a document followed away from at a rotation, kept in the history when it lives on under
  // another name, so that its earlier alert events find it there.
  void recordRotations(const std::vector<ReplacedFile>& generations) override;

  // (AlertsTray.cpp) The notification-area icon's tooltip, picture and whether it is shown.
  void refreshTrayIcon();
  // The icon's context menu and its commands; a click on the icon shows the window. A linked window and
  // Forensic Mode keep no icon.
  void wireTrayMenu();
  bool keepsTrayIcon() const;
  void fillTrayMenu(QMenu& menu);
  void runTrayCommand(int command);
  // An alert's notification as a message of the icon; false when this window keeps no icon or the
  // desktop did not take it.
  bool notifyThroughTray(const NotificationRequest& request);

  // (AlertDefinitions.cpp) What the alert editor offers besides the definition; `alertId` is left out of
  // the targets.
  AlertEditorContext alertEditorContext(std::u16string_view fileName, std::u16string_view alertId);
  AlertEditorContext manageEditorContext() override;
  // Runs the editor over a copy and stores the result; true when saved.
  bool editAlert(QWidget* owner, AlertDefinition definition) override;
  // The alert editor on `definition`, then the store's update: nothing when the user cancelled, else
  // whether it was saved or the store's reason why not.
  std::optional<Checked<void>> runAlertEdit(QWidget* owner, AlertDefinition& definition) override;
  bool setAlertEnabled(const std::u16string& id, bool enabled) override;
  // Asks, then deletes; true when deleted.
  bool deleteAlert(QWidget* owner, const std::u16string& id) override;
  // After a store write: the running alerts rebuilt, or the store's refusal shown over `owner`.
  bool finishAlertSave(QWidget* owner, bool saved, const std::u16string& message) override;
  // The engine's rules and every open document's live alerts rebuilt from the store.
  void reevaluateAlerts() override;
  // The text a new alert starts from: a short one-line selection, else the find text of the view.
  FindSettings newAlertText();
  // Add Alert for the document in front, from `text` or else the view's selection or find text.
  void showAddAlert(const FindSettings* text) override;
  // A new text alert on the file through the editor; its id once stored (or running in safe mode).
  std::optional<std::u16string> addAlertForFile(QWidget* owner, const std::u16string& path,
                                                const std::u16string& fileName, const FindSettings& text);
  std::optional<std::u16string> addAlertFromManage(QWidget* owner, bool thisLog) override;
  // Manage Alerts' "Evaluated" column.
  std::u16string alertEvaluationText(const AlertDefinition& definition) override;
  // AI-made alerts whose Investigation Roots are no longer all approved are disabled and reported.
  void disableUnapprovedAiAlerts() override;

 private:
  void dispatchAlertCommand(std::uint16_t id);
  void registerDefinitionCommands(CommandTable& table);
  void dispatchAlertDefinitionCommand(std::uint16_t id);
  // The dialogs' owner: the one given, else the window.
  QWidget* ownerOr(QWidget* owner);

  const WindowStartRequest& start_;
  WindowRole role_;
  IAlertsHost& host_;
  IStatusStrip& strip_;
  IAlertActivations& activations_;
  const IProblemsList& problemKeys_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  IProblemSink& problems_;
  ISettingsSource& settings_;
  IActiveViewSource& active_;

  std::unique_ptr<AlertDefinitionStore> alertStore_;
  std::vector<AlertDefinition> alertDefinitions_;
  // The actions use the notifier and the engine the actions, so they are declared in that order.
  std::unique_ptr<TrayNotifier> alertNotifier_;
  std::unique_ptr<INotificationService> trayNotifications_;  // the alerts' way to notifyThroughTray
  std::vector<std::unique_ptr<IAlertAction>> alertActions_;
  std::unique_ptr<AlertEngine> alertEngine_;
  std::unique_ptr<AlertHistory> alertHistory_;
  std::map<std::uint32_t, std::shared_ptr<LiveAlertScanner>> liveAlertScanners_;
  // Per document, the count of records too large to read as fields the Problems list says now.
  std::map<std::uint32_t, std::uint64_t> tooLargeShown_;
  // Per document and alert, the newest record the alert could not test, as its status says it.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::u16string> untestedNotes_;
  std::vector<std::u16string> alertDefinitionProblems_;  // the keys listed by refreshAlertDefinitionProblems
  std::u16string alertHistoryHealthShown_;
  FeatureTimer summaryTimer_{FeatureTimer::Kind::OneShot, [this] { onSummaryTimer(); }};
};

}  // namespace qv::app
