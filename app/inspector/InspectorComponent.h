#pragma once

#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/IShellSidePanel.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/help/IHelpPanel.h"
#include "app/inspector/ISidePanels.h"
#include "app/status/IStatusInspector.h"
// The side panels and the Inspector of a window: the panels' settings applied to the shell layout,
// View > Inspector, Collapse Inspector and Focus Inspector, and the Inspector following the active tab
// (at once where the user waits, 150 ms after a change in a live view, timer 6) with its links and menus.

#include <QPoint>

#include <array>
#include <cstdint>

class QWidget;

namespace qv {
class DocumentSession;
enum class InspectorAction : std::uint8_t;
struct InspectorContext;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CInspectorPanel;
class CommandTable;
class IActiveViewSource;
class IDocumentFormats;
class IEventTabs;
class IBackgroundWatches;
class IFieldMenus;
class IWatchedAlerts;
class IInspectedSeries;
class IInspectorHost;
class ISourceWatches;
class ISettingsSource;
class IToolViews;

class InspectorComponent : public IFrameComponent,
                           public IInspectorRefresh,
                           public IHelpPanel,
                           public IStatusInspector,
                           public ISidePanels,
                           public IShellSidePanel {
 public:
  InspectorComponent(const FrameServices& services, IInspectorHost& host, IDocumentFormats& formats,
                     const ISourceWatches& watches, IEventTabs& eventTabs, IToolViews& toolViews);
  InspectorComponent(const InspectorComponent&) = delete;
  InspectorComponent& operator=(const InspectorComponent&) = delete;
  // The peers' interfaces it implements: IStatusInspector, IInspectorRefresh, the side panels' layout and
  // the right side panel among others.
  void offerPeers(PeerDirectory& peers) override;

  // The peers the window makes after it or releases before it: the field menus the Inspector's view
  // hands itself to, and background monitoring and the alerts whose facts its watch section shows.
  struct Peers {
    IFieldMenus& fieldMenus;
    const IBackgroundWatches& monitoring;
    const IWatchedAlerts& alerts;
    IInspectedSeries& series;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // View > Inspector (cmd::kInspector), Collapse Inspector (cmd::kCollapseInspector) and Focus Inspector
  // (cmd::kFocusInspector).
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  PanelSide panelSide() const override { return PanelSide::Right; }
  // Makes the Inspector panel once, in the shell layout, and lays out both side panels as the settings
  // say; the panel's commands go to `commandTarget`.
  QWidget* createSidePanel(QWidget* commandTarget) override;
  const QWidget* helpPanel() const override;
  std::u16string_view helpPanelTopic() const override { return u"inspector"; }

  // The side panels' settings, applied to the Inspector panel and the shell layout.
  void applyPanelLayout() override;
  // Shows or hides the Inspector (true) or the Explorer (false) panel.
  void togglePanel(bool inspector) override;
  // Collapse Inspector.
  void onSidePanelCommand(int command);
  // Shows the Inspector expanded and gives it the keyboard focus.
  void focusInspector() override;
  // One Inspector refresh 150 ms from now, while the Inspector is shown.
  void scheduleInspectorRefresh() override;
  // The refresh's moment came.
  void onInspectorTimer();
  void shutdown() override { refreshTimer_.stop(); }
  // Hands the Inspector the active tab's state now, while it is shown and expanded.
  void refreshActiveViewState() override;
  // A value link or section action of the Inspector, clicked at `screen`.
  void onInspectorAction(InspectorAction action, QPoint screen);
  // The Inspector's step of the status strip refresh: a moved caret or a new selection shows at once in
  // a paused view and after the short debounce in a live one.
  void stepInspector() override;
  // The Inspector's facts of the file that other services keep: background monitoring, the file's alert
  // rules, unread and last alert, and its dated series (InspectorWatchFacts.cpp).
  void addInspectorWatchFacts(const DocumentSession& session, std::uint32_t viewId,
                              InspectorContext& context) const;

 private:
  IInspectorHost& host_;
  IDocumentFormats& formats_;
  const ISourceWatches& watches_;
  IEventTabs& eventTabs_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  IToolViews& toolViews_;
  LaterPeers<Peers> peers_;
  CInspectorPanel* inspectorPanel_ = nullptr;  // owned by the shell layout
  // The pending flag keeps a waiting refresh from being pushed back.
  bool inspectorRefreshPending_ = false;
  // What the Inspector shows the position of: view, caret, anchor and document generation.
  std::array<std::uint64_t, 4> inspectorShown_{};
  FeatureTimer refreshTimer_{FeatureTimer::Kind::OneShot, [this] { onInspectorTimer(); }};
};

}  // namespace qv::app
