#pragma once
// Metrics in the window: the Metrics View tabs and their commands, the METRICS panel and the collection
// of its own list, the metric picker's context, Metric Sets, and the metric commands of the menus.

#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/ITabFacts.h"
#include "app/help/IHelpTab.h"
#include "app/metrics/IDroppedMetrics.h"
#include "app/metrics/IMetricPickers.h"
#include "app/metrics/IMetricSets.h"
#include "app/metrics/IMetricsCollection.h"
#include "app/metrics/IMetricsPanels.h"
#include "app/metrics/IMetricsTabs.h"
#include "core/base/Result.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "metrics/definition/MetricDefinition.h"

namespace qv {
class MetricSetStore;
class MetricsDocument;
struct MetricsDocumentInit;
struct Settings;
struct ViewState;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CMetricsPanel;
class CMetricsView;
class CommandTable;
class IActiveViewSource;
class IMetricsHost;
class ISettingsSource;
class IStatusSink;
class IStatusStrip;
class ITaskExecutors;
class ISelectedEvent;
class IToolViews;
class IWindowTitle;
class IMetricSearches;
class IWorkspaceSaves;
struct MetricPick;
struct MetricPickerContext;

class MetricsComponent : public IFrameComponent,
                         public IMetricsPanels,
                         public IMetricSets,
                         public IDroppedMetrics,
                         public IHelpTab,
                         public IMetricsCollection,
                         public IMetricPickers,
                         public IMetricsTabs,
                         public ITabFacts {
 public:
  // A linked window shows the METRICS panel's list but leaves its collection to the main window.
  MetricsComponent(const FrameServices& services, IMetricsHost& host, WindowRole role, IWindowTitle& title);
  MetricsComponent(const MetricsComponent&) = delete;

  // The peers the window makes after it: the workspace save that keeps each metrics view's state, the
  // searches whose Advanced Search a view's request opens in and the tool panel that shows the METRICS
  // panel.
  struct Peers {
    IWorkspaceSaves& workspaceSaves;
    IMetricSearches& searches;
    IToolViews& toolViews;
    ISelectedEvent& events;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  MetricsComponent& operator=(const MetricsComponent&) = delete;
  ~MetricsComponent();

  // The metric commands of the menus: the panel, the picker, the built-in views, Open Metric Set,
  // Counter Names and Show Metrics Around This Time.
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;
  void setWindowRole(WindowRole role) override;

  bool onMetricsCommand(std::uint16_t id) override;
  static bool isMetricsCommand(std::uint32_t id);
  void metricsViewMenu(std::uint32_t viewId, QPoint screen) override;
  // The tooltip of a Metrics View's tab: its title, interval, up to 12 series and live or paused. The
  // chart's tab shows no file, so this is the whole tooltip.
  std::u16string metricsPanelTooltip(std::uint32_t viewId) const;
  std::uint8_t tabMarkerOf(std::uint32_t /*viewId*/) const override { return 0; }
  std::u16string tabTooltipOf(std::uint32_t viewId) const override { return metricsPanelTooltip(viewId); }
  bool showOwnTabMenu(std::uint32_t /*viewId*/, QPoint /*screen*/) override { return false; }
  // A new Metrics View tab (or the open one of the same metrics and set); with `moment` it shows the
  // minute either side of it, paused with the cursor on it. Failures go to the status text.
  void openMetricsView(const MetricsDocumentInit& request, std::optional<std::int64_t> moment, bool split);
  void openMetricsViewFor(const std::u16string& title, const std::vector<MetricDefinition>& metrics,
                          std::uint32_t intervalMs) override;
  // Every Metrics View's view id and display name, document by document.
  std::vector<std::pair<std::uint32_t, std::u16string>> listMetricsViews() const;
  ResolvedMetrics resolveMetrics(const std::vector<std::u16string>& keys) const override;
  void addMetricsToView(std::uint32_t viewId, const std::vector<MetricDefinition>& metrics,
                        std::size_t unresolved) override;
  // Into the given view, else the active or the last used Metrics View, else a new one.
  void showMetrics(const std::vector<MetricDefinition>& metrics, std::optional<std::uint32_t> viewId = {});
  // The Metrics View activated last, for Add to Metrics View.
  void setLastMetricsView(std::uint32_t viewId) { lastMetricsView_ = viewId; }
  // The chart of the active tab, or null when the active tab shows no Metrics View.
  CMetricsView* activeMetricsView() const;
  bool showsActiveTab() const override { return activeMetricsView() != nullptr; }
  std::u16string_view helpTabTopic() const override { return u"metrics"; }
  CMetricsPanel* metricsPanel() const { return metricsPanel_; }
  // (Re)starts the collection of the METRICS panel's own list.
  void refreshMetricsPanelCollection() override;
  void servicesStarted() override { refreshMetricsPanelCollection(); }
  void setPanelMetrics(const std::vector<MetricDefinition>& metrics, std::int64_t intervalMs);
  std::vector<MetricDefinition> panelMetrics() const;
  // Opens Advanced Search over the time range (or the minute around the cursor) of the active chart.
  void searchMetricsRange();
  // Replaces a Metrics View's metrics; an automatic title follows them.
  Status setDocumentMetrics(MetricsDocument& document, std::vector<MetricDefinition> metrics);
  void refreshMetricsDisplays();
  void setCounterNameDisplay(std::uint8_t mode);
  // Asks for a process and opens (or, `toPanel`, collects in the METRICS panel) its diagnostics.
  void collectProcessMetrics(bool toPanel);
  void pickCounters();
  // The METRICS panel's Add Counters: the picked metrics join the panel's own list.
  void addCountersToPanel();
  // Opens a Metrics View around the time of the record at the active view's caret.
  void showMetricsAround();
  // The user's Metric Sets (metric-sets.json of the data folder; nothing is saved in safe mode).
  MetricSetStore& metricSets() override;
  // What the metric picker reads from: the provider, the executor of its catalogue tasks, the sets.
  MetricPickerContext metricPickerContext(bool addMode) override;
  // The Open Metric Set menu: the built-in and the user's sets; the chosen one opens in a view.
  void showMetricSetMenu();
  // A new Metrics View of a picker's or chooser's result, belonging to its Metric Set.
  void openMetricPick(const MetricPick& pick);
  // Save as Metric Set, Save to the view's set and Revert to Saved Set of the active Metrics View.
  void saveViewAsMetricSet(MetricsDocument& document);
  void saveViewToMetricSet(MetricsDocument& document);
  void revertViewToMetricSet(MetricsDocument& document);
  // The METRICS panel joins the window's tool panel.
  void addMetricsPanel() override;

 private:
  // Paused on the two minutes around `moment`, the cursor on it.
  void placeAround(ViewState& view, std::int64_t moment) const;
  void setStatus(const std::u16string& text, bool problem = false);
  Settings& settings() const;

  IMetricsHost& host_;
  IWindowTitle& title_;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IStatusSink& status_;
  IActiveViewSource& activeView_;
  ISettingsSource& settingsSource_;
  ITaskExecutors& executors_;
  WindowRole role_;

  CMetricsPanel* metricsPanel_ = nullptr;  // owned by the tool panel
  std::uint64_t panelConsumer_ = 0;        // collects the METRICS panel's own list while registered
  bool panelConsumerRegistered_ = false;
  std::u16string panelMessage_;
  std::shared_ptr<MetricSetStore> metricSets_;  // made on first use
  std::uint32_t lastMetricsView_ = 0;           // the Metrics View used last, for Add to Metrics View
};

}  // namespace qv::app
