#pragma once
// The bottom tool panel of a window: made on first need with its views (the Record pane its own, the
// others made by their features), its shown, maximized and collapsed states and the chosen view, the
// panel's commands, and the Record pane following the active view's caret at most every 250 ms while
// the view is live.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/eventtab/IPanelCommands.h"
#include "app/formats/IRecordPaneView.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/help/IHelpToolPanel.h"
#include "app/status/IRecordPaneStep.h"
#include "app/views/recordpane/LineViewHost.h"

namespace qv::app {

struct FrameServices;

class CLineView;
class CToolPanel;
class CommandTable;
class IActiveViewSource;
class IDocumentExports;
class IDocumentFormats;
class IFieldMenus;
class IMetricsPanels;
class IMonitoredFiles;
class IPanelTerminals;
class ISelectedEvent;
class IProblemsList;
class ISettingsSource;
class IStatusStrip;
class IToolPanelHost;

class ToolPanelComponent : public IFrameComponent,
                           public IToolViews,
                           public IHelpToolPanel,
                           public IPanelCommands,
                           public IRecordPaneStep,
                           public IRecordPaneView {
 public:
  ToolPanelComponent(const FrameServices& services, IToolPanelHost& host, IProblemsList& problems);
  ToolPanelComponent(const ToolPanelComponent&) = delete;
  ToolPanelComponent& operator=(const ToolPanelComponent&) = delete;

  // The peers the window makes after it: the field menus the Record pane hands itself to, the export
  // its Export... button opens, the formats behind its Format button, the terminals and background
  // monitoring whose view and counts the panel shows, the event tabs whose selected event the Record
  // pane shows, and the metrics whose METRICS panel joins it.
  struct Peers {
    IFieldMenus& fieldMenus;
    IDocumentExports& exports;
    IDocumentFormats& formats;
    IPanelTerminals& terminals;
    const IMonitoredFiles& monitoring;
    ISelectedEvent& events;
    IMetricsPanels& metrics;
  };
  // With them, the features that offer a view of their own (IToolViewMaker), read when the panel is
  // made: those made with the window's panes (the evidence) offer theirs after the handover.
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override;
  void offerPeers(PeerDirectory& peers) override;

  // The panel's own commands: showing, maximizing and collapsing the panel and choosing its views.
  void registerCommands(CommandTable& table) override;
  // The panel and tool-view commands, with the terminal's and the Inspector's that its menus carry;
  // false for any other id.
  bool dispatchPanelCommand(std::uint16_t id) override;
  static bool isPanelCommand(std::uint32_t id);

  // Creates the panel and its views once; nothing when the panel exists.
  void ensureToolPanel() override;
  // The bottomPanel settings and the maximized flag, applied to the panel and the centre pane.
  void applyToolPanelState();
  // Shows the panel with the view of `key`; with `focus` the view takes the keyboard focus.
  void showToolView(std::u16string_view key, bool focus) override;
  void makeRoomFor(int pixels) override;
  void addToolView(std::unique_ptr<IToolView> view) override;
  // Null until the panel is made.
  CToolPanel* toolPanel() const override { return toolPanel_; }
  const CToolPanel* helpToolPanel() const override { return toolPanel_; }
  CLineView* lineView() const override { return lineView_; }
  bool toolPanelMaximized() const { return toolPanelMaximized_; }

  // The Record pane reads the record at the active view's caret again.
  void refreshRecordPane() override;
  // The Record pane's step of the status strip refresh.
  void stepRecordPane() override;
  // The Record pane's waiting refresh.
  void onRecordPaneTimer();
  // The panel shown when the window closed comes back once the window is up.
  void startupContinued() override;
  void shutdown() override {
    recordPaneTimer_.stop();
    restoreTimer_.stop();
  }
  RecordPaneTarget recordPaneTarget();
  // Selects the range in the active view (anchor to caret) and shows it.
  void goToRange(std::uint64_t anchor, std::uint64_t caret) override;

 private:
  void wireLineView(CLineView& view);

  IToolPanelHost& host_;
  IProblemsList& problems_;
  IStatusStrip& strip_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  LaterPeers<Peers> peers_;
  const PeerDirectory* offered_ = nullptr;
  // Owned by their Qt parents: the panel by the centre pane, the Record view by the panel.
  CToolPanel* toolPanel_ = nullptr;
  CLineView* lineView_ = nullptr;
  bool toolPanelMaximized_ = false;  // never saved: the panel comes back at its normal size
  // The Record pane refreshes at most every 250 ms (its own timer, whose clock also measures the spacing);
  // the pending flag keeps a waiting refresh from being pushed back.
  std::optional<std::int64_t> recordPaneLastRefreshMs_;
  bool recordPanePending_ = false;
  FeatureTimer recordPaneTimer_{FeatureTimer::Kind::Repeating, [this] { onRecordPaneTimer(); }};
  FeatureTimer restoreTimer_{FeatureTimer::Kind::OneShot, [this] { applyToolPanelState(); }};
};

}  // namespace qv::app
