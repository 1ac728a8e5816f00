#pragma once
// The Alert Events view of the bottom panel and what its rows lead to: the rows read from the alert
// history (or this session's events without one), the preview, opening an event's record, marking
// events read, copying from the event's file, the alert and incident an event links to, the actions on
// them, and the history's health as a problem.

#include <string>
#include <vector>

#include "app/alertsview/AlertFileLocation.h"
#include "app/alertsview/AlertRow.h"
#include "app/alertsview/IAlertEventActions.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/toolpanel/IToolViewMaker.h"

namespace qv::app {

struct FrameServices;

class CAlertsView;
class IAlertEventsHost;
class IAlertRecords;
class IEventIncidents;
class IExplorerReveal;
class IManageAlertsWindow;
class IProblemSink;
class IStatusSink;
class IStatusStrip;
class IToolViews;

class AlertEventsComponent : public IFrameComponent,
                             public IAlertEventActions,
                             public IAlertEventViews,
                             public IToolViewMaker {
 public:
  // `dataFolder` holds the alert history the problems name.
  AlertEventsComponent(const FrameServices& services, IAlertEventsHost& host, IAlertRecords& alerts);
  AlertEventsComponent(const AlertEventsComponent&) = delete;
  AlertEventsComponent& operator=(const AlertEventsComponent&) = delete;

  // The incidents an event starts, the tool panel its view lives in, the Explorer a file is shown in
  // and Manage Alerts, made after it: taken from the peers once every component is made, let go of
  // before any is released.
  struct Peers {
    IEventIncidents& incidents;
    IToolViews& toolViews;
    IExplorerReveal& explorer;
    IManageAlertsWindow& manageAlerts;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The Alert Events view, made once with the bottom panel.
  std::unique_ptr<IToolView> makeToolView() override;
  // Null until the panel is made.
  CAlertsView* alertsView() const { return alertsView_; }

  // Newest first, at most 5,000: the history's records, or this session's events without a history.
  std::vector<AlertRow> alertRows() const override;
  // The preview stored with the event's history record; empty when none.
  std::u16string alertEventPreview(const AlertRow& row) const;
  void goToAlertRecord(const AlertRow& row) override;
  // One event read, or every event (null).
  void markAlertEventsRead(const AlertRow* row);
  // Copies the match or its whole line from the event's file as it is now.
  void copyAlertEventText(const AlertRow& row, bool wholeLine);
  AlertEventLinks alertEventLinks(const AlertRow& row) const override;
  bool alertEventActionAvailable(AlertEventAction action) const;
  void runAlertEventAction(const AlertRow& row, const AlertEventLinks& links,
                           AlertEventAction action) override;
  // The view's unread count and rows (at once while it is shown) and the panel's badges.
  void refreshAlertViews() override;
  // Command cmd::kShowAlerts: the view in the bottom panel, with the keyboard focus.
  void showAlertsView() override;
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // WM_APP + 7: the history wrote lines or its health changed; a failure is a problem and a status text.
  void OnAlertHistoryLoaded();

 private:
  void runDefinitionAction(const AlertRow& row, const AlertEventLinks& links, AlertEventAction action);
  // Opens the compressed copy of a rotated file at the row's record.
  // Where the event's file is now, a copy compressed after a rotation included.
  AlertFileLocation locateEventFile(const AlertRow& row) const;
  void openCompressedAlertFile(const AlertRow& row, const std::u16string& copy);
  // The row's event counts as read in the history, and the views and counts follow.
  void markRowRead(const AlertRow& row);

  std::u16string dataFolder_;
  IAlertEventsHost& host_;
  IStatusStrip& strip_;
  IAlertRecords& alerts_;
  IStatusSink& status_;
  IProblemSink& problems_;
  LaterPeers<Peers> peers_;
  CAlertsView* alertsView_ = nullptr;  // owned by the bottom panel
};

}  // namespace qv::app
