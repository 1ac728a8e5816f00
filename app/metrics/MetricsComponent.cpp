// Metrics Views in the window: opening a tab, the view's context menu, the commands that act on the
// active Metrics View, and the routes of the metric commands of the menus.

#include <QMenu>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/dialogs/TextPromptDlg.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/metrics/IMetricSearches.h"
#include "app/metrics/IMetricsHost.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metrics/MetricsRangeText.h"
#include "app/metrics/MetricsViewMenu.h"
#include "app/metrics/MetricsViewRequest.h"
#include "app/metricsets/MetricsTitle.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/metricspicker/CustomColor.h"
#include "app/session/IWorkspaceSaves.h"
#include "app/status/IWindowTitle.h"
#include "app/views/menu/LogViewMenu.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetStore.h"
#include "metrics/styles/SeriesColors.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Both count ticks of 100 ns, 10,000,000 to the second: 1,200,000,000 ticks are 120 seconds. The
// half must stay half of the span, or the moment would no longer sit in the middle of the window.
constexpr std::int64_t kAroundSpan = 1'200'000'000;  // two minutes
constexpr std::int64_t kAroundHalf = 600'000'000;    // one minute

// Both pointers are borrowed from the workspace. selectedSeries reads through both without a
// check, so its callers first make sure that the document was found, which implies the view.
struct ActiveMetrics {
  ViewState* view = nullptr;
  MetricsDocument* document = nullptr;
};

// The selected series' position, when one is selected within the document.
std::optional<std::size_t> selectedSeries(const ActiveMetrics& active) {
  // The selection is a position, not a key, so it can point past the end once the list has become
  // shorter. With three metrics, position 3 counts as nothing selected.
  const auto& selected = active.view->metrics.selected;
  if (!selected || *selected >= active.document->metrics().size()) return std::nullopt;
  return static_cast<std::size_t>(*selected);
}

// The menus' metric commands; the rest of the band are a Metrics View's own, which the window passes
// on while one is the active tab.

}  // namespace

// The references are kept, so what they name must outlive the component. The peers are not there
// yet; they come with takePeers, and commands that use them must not run earlier.
MetricsComponent::MetricsComponent(const FrameServices& services, IMetricsHost& host, WindowRole role,
                                   IWindowTitle& title)
    : host_(host),
      title_(title),
      strip_(services.strip),
      status_(services.status),
      activeView_(services.activeView),
      settingsSource_(services.settings),
      executors_(services.executors),
      role_(role) {}

MetricsComponent::~MetricsComponent() = default;

// Splits the metric commands in two with isMetricsCommand: those that work whatever tab is in
// front get an entry of their own, the rest are tab commands for a Metrics View in front. Both
// groups end in onMetricsCommand.
void MetricsComponent::registerCommands(CommandTable& table) {
  const auto run = [this](std::uint16_t id) { (void)onMetricsCommand(id); };
  const auto available = [](std::uint16_t) { return true; };
  const auto state = [this](std::uint16_t id) {
    CommandItemState item;
    // The setting holds an id's distance from kCounterNamesSystem, the same subtraction with which
    // onMetricsCommand sets it. These ids must therefore stay in a row and in the order of the
    // setting's values.
    if (id >= cmd::kCounterNamesSystem && id <= cmd::kCounterNamesBoth)
      item.checked = settings().metrics.counterNames == id - cmd::kCounterNamesSystem;
    if (id == cmd::kShowMetricsAroundTime) {
      // A record's time or an event's: a log or an event tab is active.
      const ViewState* view = activeView_.activeView();
      const Workspace* workspace = host_.workspace();
      item.enabled =
          activeView_.activeDocument() != nullptr ||
          (view != nullptr && workspace != nullptr && workspace->findEntry(view->documentId) != nullptr);
    }
    return item;
  };
  // The range also spans ids that are not menu commands, hence the test on each. A new menu
  // command needs an id within this range as well as a place in isMetricsCommand, or it is not
  // registered here.
  for (std::uint16_t id = cmd::kMetricsPanel; id <= cmd::kCounterNamesBoth; ++id)
    if (isMetricsCommand(id)) table.add(id, run, state, available);

  // A metrics tab in front carries out its chart's commands and the live ones it shares with the log
  // views. Go Live and Pause show its live state; Go to Beginning, Go to End and Toggle Live keep the
  // log views' items.
  std::vector<std::uint16_t> tabIds{cmd::kGoLive, cmd::kPause, cmd::kToggleLive, cmd::kGoToBeginning,
                                    cmd::kGoToEnd};
  // The inner counter is 32 bits wide on purpose: a 16-bit one would wrap to 0 after 65535 and
  // never end for a band that reaches that id.
  for (const CommandBand band : {kMetricsViewBand, kMetricsViewBand2})
    for (std::uint32_t id = band.first; id <= band.last; ++id)
      if (!isMetricsCommand(id)) tabIds.push_back(static_cast<std::uint16_t>(id));
  table.addTabCommands(
      std::move(tabIds), [this](std::uint16_t id) { return onMetricsCommand(id); },
      [this](std::uint16_t id) -> std::optional<CommandItemState> {
        const ViewState* view = activeView_.activeView();
        const Workspace* workspace = host_.workspace();
        // No value means that this component has nothing to say about the item. That covers the
        // other tab commands, and Go Live and Pause while the view in front is not a Metrics View.
        if ((id != cmd::kGoLive && id != cmd::kPause) || view == nullptr || workspace == nullptr ||
            workspace->documentById(view->documentId) == nullptr)
          return std::nullopt;
        // Exactly one of the two is checked. For a live view Go Live compares true with true and
        // Pause compares true with false; for a paused view it is the other way round.
        return CommandItemState{true, view->metrics.live == (id == cmd::kGoLive)};
      });
}

// Only stores the role: no collection is started or stopped here.
void MetricsComponent::setWindowRole(WindowRole role) {
  role_ = role;
}

void MetricsComponent::setStatus(const std::u16string& text, bool problem) {
  status_.setStatus(text, problem);
}

Settings& MetricsComponent::settings() const {
  return settingsSource_.settings();
}

// True for the commands that need no Metrics View in front. registerCommands uses it from both
// sides, so an id moved in or out of these ranges changes group, and onMetricsCommand must then
// handle it in its matching switch.
bool MetricsComponent::isMetricsCommand(std::uint32_t id) {
  return (id >= cmd::kMetricsPanel && id <= cmd::kShowMetricsAroundTime) ||
         id == cmd::kOpenPanelMetricsView || id == cmd::kOpenMetricSet ||
         (id >= cmd::kCounterNamesSystem && id <= cmd::kCounterNamesBoth);
}

// Goes from the active view to its document, which must be a metrics one, and then to the chart of
// the active pane. Callers must expect null even when the active tab is a Metrics View, because
// its chart may not be there.
CMetricsView* MetricsComponent::activeMetricsView() const {
  const ViewState* active = activeView_.activeView();
  if (active == nullptr || host_.workspaceView() == nullptr ||
      host_.workspace()->documentById(active->documentId) == nullptr)
    return nullptr;
  CMetricsView* view = host_.workspaceView()->metricsViewOf(host_.workspace()->activePaneId());
  // The pane's chart counts only when it shows the active view itself; otherwise a command would
  // act on the chart of another tab.
  return view != nullptr && view->viewId() == active->viewId ? view : nullptr;
}

// Works on the view's state alone and refreshes nothing. For a moment of 10:00:00 long past, the
// end is 10:01:00 and the chart starts at 09:59:00. For a moment 30 seconds ago the end is now, so
// the cursor stands 30 seconds from the right edge.
void MetricsComponent::placeAround(ViewState& view, std::int64_t moment) const {
  // A paused view whose end lies ahead would follow the clock: a moment later than now shows the
  // metrics up to now, fixed, with no cursor in a time not reached yet.
  const std::int64_t now = host_.workspace()->metricService().now();
  view.metrics.span = kAroundSpan;
  view.metrics.live = false;
  view.metrics.end = std::min(moment + kAroundHalf, now);
  if (moment <= now)
    view.metrics.cursor = moment;
  else
    view.metrics.cursor.reset();
  // The view may be one that was open already, so a range selected in it earlier has to go along
  // with its old place in time.
  view.metrics.range.reset();
}

// Attaches the request as a source, then places, shows, activates and focuses the view. A request
// without metrics is dropped silently; a failed attach is told in the status text.
void MetricsComponent::openMetricsView(const MetricsDocumentInit& request, std::optional<std::int64_t> moment,
                                       bool split) {
  if (!host_.workspace() || request.metrics.empty()) return;
  if (split) host_.splitActiveView(false);
  SourceDescriptor source;
  source.kind = qv::DocumentKind::Metrics;
  source.metricSet = request;
  auto opened = host_.workspace()->attachSource(source, OpenOptions{});
  if (!opened) {
    // The limit gets its own text because the user can do something about it; other failures share
    // the general one.
    setStatus(opened.error().kind == ErrorKind::LimitExceeded
                  ? u"Too many metrics are collected - close a Metrics View or remove some first."
                  : u"The Metrics View could not be opened.",
              true);
    // With `split` the panes have already changed by now, so the window is refreshed after a
    // failure too.
    host_.refreshWorkspaceView();
    return;
  }
  const std::uint32_t viewId = opened->viewId;
  // The time is set before the refresh and the activation, so that both find the view paused at
  // its moment and not live.
  if (moment)
    if (ViewState* view = host_.workspace()->findView(viewId)) placeAround(*view, *moment);
  host_.refreshWorkspaceView();
  host_.workspace()->activateDocument(viewId);
  host_.onViewActivated(viewId);
  if (host_.workspaceView() != nullptr) host_.workspaceView()->focusActiveView();
}

// The short way to a view that belongs to no Metric Set and keeps the state it is opened with: the
// request names no origin, no moment is given and no pane is split.
void MetricsComponent::openMetricsViewFor(const std::u16string& title,
                                          const std::vector<MetricDefinition>& metrics,
                                          std::uint32_t intervalMs) {
  MetricsDocumentInit request;
  request.title = title;
  request.metrics = metrics;
  request.intervalMs = intervalMs;
  openMetricsView(request, std::nullopt, false);
}

// tabTooltipOf passes any view id on to this, so an unknown view or one that is not a Metrics View
// gives an empty text.
std::u16string MetricsComponent::metricsPanelTooltip(std::uint32_t viewId) const {
  const ViewState* view = host_.workspace() ? host_.workspace()->findView(viewId) : nullptr;
  const MetricsDocument* document =
      view != nullptr ? host_.workspace()->documentById(view->documentId) : nullptr;
  if (document == nullptr) return {};
  constexpr std::size_t kListed = 12;
  const auto& metrics = document->metrics();
  std::u16string text = u"Metrics: " + document->title();
  text += format(u"\n{} metric{}, every {} s\n", metrics.size(), metrics.size() == 1 ? u"" : u"s",
                 document->intervalMs() / 1000);
  const MetricService& service = host_.workspace()->metricService();
  // At most 12 series are listed, and the rest are only counted: 15 metrics end in "... and 3
  // more". A series that the service does not know keeps empty local names, and metricLabel works
  // from the definition.
  for (std::size_t i = 0; i < metrics.size() && i < kListed; ++i) {
    MetricLocalNames local;
    if (const auto info = service.series(metrics[i].key))
      local = {info->localNames.object, info->localNames.counter};
    text += u"\n" + metricLabel(metrics[i], document->styles().get(metrics[i].key).alias, local,
                                static_cast<MetricNameDisplay>(settings().metrics.counterNames));
  }
  if (metrics.size() > kListed) text += format(u"\n... and {} more", metrics.size() - kListed);
  text +=
      view->metrics.live ? u"\n\nLIVE - following the newest samples" : u"\n\nPAUSED - collection continues";
  return text;
}

// Gathers everything the menu depends on into plain facts, lets buildMetricsViewMenu turn them
// into items, and sends the chosen id through the window's own dispatch. The menu itself changes
// nothing.
void MetricsComponent::metricsViewMenu(std::uint32_t viewId, QPoint screen) {
  ViewState* view = host_.workspace() ? host_.workspace()->findView(viewId) : nullptr;
  MetricsDocument* document = view != nullptr ? host_.workspace()->documentById(view->documentId) : nullptr;
  if (document == nullptr) return;
  const MetricsViewState& state = view->metrics;
  MetricsViewMenuFacts facts;
  facts.live = state.live;
  facts.span = state.span;
  facts.hasRange = state.range.has_value();
  facts.hasCursor = state.cursor.has_value();
  facts.overlay = document->styles().overlay;
  facts.fit = state.fit;
  if (const std::optional<std::size_t> selected = selectedSeries({view, document})) {
    const MetricDefinition& metric = document->metrics()[*selected];
    if (CMetricsView* chart = activeMetricsView()) facts.selectedLabel = chart->seriesLabel(*selected);
    // The chart's label comes first since it is what the user sees; the metric's own name stands
    // in when no label was found.
    if (!facts.selectedLabel) facts.selectedLabel = metric.name;
    const SeriesStyle style = document->styles().get(metric.key);
    if (style.hasColor) facts.selectedColor = style.color;
  }
  facts.anyStyle = !document->styles().entries().empty();
  facts.nameDisplay = settings().metrics.counterNames;
  facts.anyHidden = !state.hidden.empty();
  facts.metricCount = document->metrics().size();
  facts.intervalMs = document->intervalMs();
  facts.fromSet = document->origin().hasSet();
  facts.fromBuiltinSet = document->origin().builtIn;
  facts.differsFromSet = document->differsFromSet();
  // Only a user's set is looked up in the store. When it is no longer found there, setStored is
  // false and the view's title serves as the name.
  if (facts.fromSet && !facts.fromBuiltinSet) {
    metricSets().load();
    const std::optional<MetricSet> stored = metricSets().find(document->origin().setId);
    facts.setStored = stored.has_value();
    facts.setName = stored ? stored->name : document->title();
  }
  QMenu menu(&host_.window());
  buildMetricsViewMenu(menu, facts);
  // Taken from the menu's signal, which submenus pass up too, so that an item of a submenu counts.
  int chosen = 0;
  QObject::connect(&menu, &QMenu::triggered, &menu,
                   [&chosen](QAction* action) { chosen = commandOf(action); });
  menu.exec(screen);
  // Zero means that the menu was closed without a choice. Only the id is used from here on: the
  // menu ran its own event loop, in which the view and its document may have gone.
  if (chosen > 0) host_.dispatchCommand(static_cast<std::uint16_t>(chosen));
}

// Runs in stages: commands that need no Metrics View, then the lookup of the active one, then ids
// that index a table, then the single commands. True means the id was taken, even if nothing
// changed for want of a chart or a selection; false leaves it to the caller.
bool MetricsComponent::onMetricsCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kMetricsPanel:
      peers_->toolViews.showToolView(u"metrics", true);
      return true;
    case cmd::kAddCounters:
      pickCounters();
      return true;
    case cmd::kOpenHostBasicsMetrics:
      openMetricsView(metricsViewRequestFromSet(hostBasicsSet()), std::nullopt, false);
      return true;
    case cmd::kOpenProcessDiagnosticsMetrics:
      collectProcessMetrics(false);
      return true;
    case cmd::kShowMetricsAroundTime:
      showMetricsAround();
      return true;
    case cmd::kOpenMetricSet:
      showMetricSetMenu();
      return true;
    case cmd::kOpenPanelMetricsView: {
      // openMetricsView ignores an empty list, so with nothing in the panel the panel itself is
      // shown instead. The interval setting is in seconds and the request in milliseconds: 5
      // becomes 5000.
      const std::vector<MetricDefinition> own = panelMetrics();
      if (own.empty()) {
        peers_->toolViews.showToolView(u"metrics", true);
      } else {
        openMetricsViewFor(u"METRICS panel", own, settings().metrics.interval * 1000);
      }
      return true;
    }
    case cmd::kCounterNamesSystem:
    case cmd::kCounterNamesEnglish:
    case cmd::kCounterNamesBoth:
      setCounterNameDisplay(static_cast<std::uint8_t>(id - cmd::kCounterNamesSystem));
      return true;
    default:
      break;
  }
  const ViewState* activeState = activeView_.activeView();
  ActiveMetrics active;
  // The active view is looked up again by its id because activeView_ is read as const here, while
  // the commands below change the view's state.
  active.view = host_.workspace() && activeState != nullptr ? host_.workspace()->findView(activeState->viewId)
                                                            : nullptr;
  active.document =
      active.view != nullptr ? host_.workspace()->documentById(active.view->documentId) : nullptr;
  // From here on view and document are both present. Returning false for any other tab matters for
  // the ids shared with the log views, such as Copy and Pause.
  if (active.document == nullptr) return false;
  MetricsViewState& state = active.view->metrics;
  CMetricsView* chart = activeMetricsView();
  // For changes to this one view's state. Changes to the document use refreshMetricsDisplays, as
  // other views may show the same document. The save is scheduled because the view's state is kept
  // with the workspace.
  const auto refreshView = [&] {
    if (chart != nullptr) chart->viewport()->update();
    strip_.updateStatusStrip();
    if (host_.workspaceView() != nullptr) host_.workspaceView()->refreshTabStrips();
    peers_->workspaceSaves.scheduleWorkspaceSave();
  };
  // The chart switches itself when there is one. Without a chart the state is changed directly,
  // with the service's clock as the present.
  const auto setLive = [&](bool live) {
    if (chart != nullptr) {
      chart->setLive(live);
    } else {
      setMetricsLive(state, live, host_.workspace()->metricService().now());
    }
    refreshView();
  };
  const std::optional<std::size_t> selected = selectedSeries(active);
  // The id's distance from the first one is the index into the table: first + 2 picks entry 2. The
  // table's size sets the upper bound, so a longer table takes up more ids, which must be free.
  if (id >= cmd::kMetricsSpanFirst && id < cmd::kMetricsSpanFirst + kMetricWindowLengths.size()) {
    if (chart != nullptr) chart->setSpan(kMetricWindowLengths[id - cmd::kMetricsSpanFirst]);
    return true;
  }
  if (id >= cmd::kMetricsIntervalFirst && id < cmd::kMetricsIntervalFirst + kMetricIntervalsMs.size()) {
    (void)active.document->setInterval(kMetricIntervalsMs[id - cmd::kMetricsIntervalFirst]);
    refreshView();
    return true;
  }
  if (id >= cmd::kSeriesPaletteFirst && id <= cmd::kSeriesPaletteLast) {
    const auto palette = seriesPalette();
    // The id range may be wider than the palette; an id beyond its last colour is taken but does
    // nothing.
    if (selected && static_cast<std::size_t>(id - cmd::kSeriesPaletteFirst) < palette.size()) {
      // Styles are changed on a copy and handed back whole through setStyles. The other colour
      // commands and the lane command do the same.
      SeriesStyles styles = active.document->styles();
      styles.setColor(active.document->metrics()[*selected].key,
                      palette[id - cmd::kSeriesPaletteFirst].color);
      active.document->setStyles(std::move(styles));
      refreshMetricsDisplays();
    }
    return true;
  }
  switch (id) {
    case cmd::kCopy:
    case cmd::kMetricsCopyValues: {
      // The labels in the copied text come from the chart, so without one there is nothing to
      // copy.
      if (chart == nullptr) return true;
      const std::u16string text =
          metricsRangeText(host_.workspace()->metricService(), *active.document, state,
                           [chart](std::size_t i) { return chart->seriesLabel(i); });
      // An empty text leaves the clipboard as it was.
      if (!text.empty())
        ui::copyTextToClipboard(text, state.range ? u"the range's statistics" : u"the values", false, false);
      return true;
    }
    case cmd::kGoLive:
    case cmd::kGoToEnd:
      setLive(true);
      return true;
    case cmd::kPause:
      setLive(false);
      return true;
    case cmd::kToggleLive:
      setLive(!state.live);
      return true;
    case cmd::kGoToBeginning:
      if (chart != nullptr) chart->goToOldest();
      return true;
    // These mean nothing for a chart. They are still taken, so that the caller does not treat them
    // as unhandled while the chart is in front.
    case cmd::kSelectAll:
    case cmd::kFind:
    case cmd::kFindNext:
    case cmd::kFindPrevious:
    case cmd::kGoToLine:
      return true;
    case cmd::kMetricsSearchRange:
      searchMetricsRange();
      return true;
    case cmd::kMetricsZoomIn:
    case cmd::kMetricsZoomOut:
      if (chart != nullptr) chart->zoom(id == cmd::kMetricsZoomIn ? -1 : 1);
      return true;
    case cmd::kMetricsLanePerUnit: {
      // The overlay belongs to the document's styles, so it changes in each view of the document.
      // The fit below belongs to the view's state and changes in this view alone.
      SeriesStyles styles = active.document->styles();
      styles.overlay = !styles.overlay;
      active.document->setStyles(std::move(styles));
      refreshMetricsDisplays();
      return true;
    }
    case cmd::kMetricsFitPercentLanes:
      state.fit = !state.fit;
      refreshView();
      return true;
    case cmd::kMetricsClearCursorAndRange:
      state.cursor.reset();
      state.range.reset();
      refreshView();
      return true;
    case cmd::kMetricsHideSelectedSeries:
      if (selected) {
        const std::u16string& key = active.document->metrics()[*selected].key;
        // Hidden series are kept by key, so removing another metric does not shift them. The
        // search keeps a key from entering the list twice.
        if (std::find(state.hidden.begin(), state.hidden.end(), key) == state.hidden.end())
          state.hidden.push_back(key);
        refreshView();
      }
      return true;
    case cmd::kMetricsShowAllSeries:
      state.hidden.clear();
      refreshView();
      return true;
    case cmd::kMetricsRemoveSelectedSeries:
      if (selected) {
        // A Metrics View is not left without metrics, just as openMetricsView opens none without
        // them.
        if (active.document->metrics().size() <= 1) {
          setStatus(u"The last metric of a view - close the view instead.");
          return true;
        }
        std::vector<MetricDefinition> metrics = active.document->metrics();
        metrics.erase(metrics.begin() + static_cast<std::ptrdiff_t>(*selected));
        // Selections are positions, so they are cleared in all views of the document before the
        // list changes. With A, B and C and position 1 selected, removing B would otherwise leave
        // C selected.
        for (const std::uint32_t other : host_.workspace()->viewsOfDocument(active.document->id()))
          if (ViewState* shown = host_.workspace()->findView(other)) shown->metrics.selected.reset();
        (void)setDocumentMetrics(*active.document, std::move(metrics));
        refreshMetricsDisplays();
      }
      return true;
    case cmd::kSeriesColorAuto:
      if (selected) {
        SeriesStyles styles = active.document->styles();
        styles.setColor(active.document->metrics()[*selected].key, std::nullopt);
        active.document->setStyles(std::move(styles));
        refreshMetricsDisplays();
      }
      return true;
    case cmd::kSeriesColorCustom:
      if (selected) {
        // The key and the document's id are copied, not referred to, because they are needed again
        // after the dialog, when the view may be gone.
        const std::u16string key = active.document->metrics()[*selected].key;
        const std::uint32_t documentId = active.view->documentId;
        const std::uint32_t own = active.document->styles().get(key).color;
        // A stored colour of 0 is taken as none, and the dialog then starts without one.
        const std::optional<std::uint32_t> chosen =
            chooseCustomColor(&host_.window(), own != 0 ? std::optional<std::uint32_t>(own) : std::nullopt);
        // The dialog ran its own loop: the view may have been closed meanwhile.
        MetricsDocument* document = host_.workspace() ? host_.workspace()->documentById(documentId) : nullptr;
        if (!chosen || document == nullptr) return true;
        // The styles are read only now, after the dialog, so that a change made while it was open
        // is not overwritten.
        SeriesStyles styles = document->styles();
        styles.setColor(key, *chosen);
        document->setStyles(std::move(styles));
        refreshMetricsDisplays();
      }
      return true;
    case cmd::kResetAllSeriesToAuto: {
      SeriesStyles styles = active.document->styles();
      // The colours are reset metric by metric instead of starting from empty styles, which would
      // also lose the series names and the overlay.
      for (const MetricDefinition& metric : active.document->metrics())
        styles.setColor(metric.key, std::nullopt);
      active.document->setStyles(std::move(styles));
      refreshMetricsDisplays();
      return true;
    }
    case cmd::kSaveMetricSet:
      saveViewAsMetricSet(*active.document);
      return true;
    case cmd::kSaveToMetricSet:
      saveViewToMetricSet(*active.document);
      return true;
    case cmd::kRevertMetricSet:
      revertViewToMetricSet(*active.document);
      return true;
    case cmd::kSeriesName:
      if (selected) {
        const MetricDefinition& metric = active.document->metrics()[*selected];
        const std::u16string label = chart != nullptr ? chart->seriesLabel(*selected) : metric.name;
        const std::optional<std::u16string> name = promptText(
            &host_.window(), u"Series Name",
            u"A name for \"" + label + u"\" in this view and its Metric Set (empty: its own name):",
            active.document->styles().get(metric.key).alias, kSeriesAliasMaxLength);
        // No value leaves the name alone. An empty text is a value too and is passed on, since it
        // asks for the metric's own name.
        if (name) {
          active.document->setSeriesName(*selected, *name);
          refreshMetricsDisplays();
        }
      }
      return true;
    default:
      return false;
  }
}

// A title counts as automatic when it equals what metricsTitle makes of the present metrics, so a
// name the user gave stays. No separate flag is kept: a given name that happens to equal the
// automatic one follows the metrics too.
Status MetricsComponent::setDocumentMetrics(MetricsDocument& document,
                                            std::vector<MetricDefinition> metrics) {
  // Must be read before setMetrics replaces the list it is made from.
  const std::u16string oldAutomatic = metricsTitle(document.metrics());
  const bool automatic = document.title() == oldAutomatic;
  // Made before the call below, which moves `metrics` away.
  const std::u16string newAutomatic = metricsTitle(metrics);
  // On failure the title is left as it was and the error goes to the caller.
  if (Status replaced = document.setMetrics(std::move(metrics)); !replaced) return replaced;
  if (automatic && newAutomatic != document.title()) {
    document.rename(newAutomatic);
    if (host_.workspaceView() != nullptr) host_.workspaceView()->refreshTabStrips();
    title_.updateWindowTitle();
  }
  return ok();
}

// Follows a change to a document's metrics or styles: all charts are repainted, not just the
// active one, and the save is scheduled so that the change is kept.
void MetricsComponent::refreshMetricsDisplays() {
  if (host_.workspaceView() != nullptr) {
    host_.workspaceView()->refreshTabStrips();
    host_.workspaceView()->repaintMetricsViews();
  }
  peers_->workspaceSaves.scheduleWorkspaceSave();
  title_.updateWindowTitle();
  strip_.updateStatusStrip();
}

void MetricsComponent::subscribe(FrameEvents& events) {
  // The Metrics commands act on the last text tab that was active.
  events.activeViewChanged.subscribe([this](std::uint32_t, std::uint32_t viewId) {
    Workspace* workspace = host_.workspace();
    if (workspace == nullptr) return;
    // Other tabs leave the remembered view alone, so after a switch to a log Add to Metrics View
    // still has its target.
    if (const ViewState* view = workspace->findView(viewId);
        view != nullptr && workspace->documentById(view->documentId) != nullptr)
      setLastMetricsView(viewId);
  });
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    // Only a new interval restarts the panel's collection; other settings leave it running.
    if (change.before.metrics.interval != change.after.metrics.interval) refreshMetricsPanelCollection();
    // Paused or not, the rows show the names in the chosen language.
    if (change.before.metrics.counterNames != change.after.metrics.counterNames)
      if (CMetricsPanel* panel = metricsPanel()) panel->refresh(true);
  });
  events.metricsSampled.subscribe([this] {
    // The panel is null until it has been added, and samples may arrive before that.
    if (metricsPanel_ != nullptr) metricsPanel_->onNewSamples();
    // The status strip shows the active chart's figures.
    if (activeMetricsView() != nullptr) strip_.requestStatusStripRefresh();
  });
}

// Must run before any command that reaches the peers, and releasePeers ends their use. The
// initializers have to keep the order of the fields in Peers, or this does not compile.
void MetricsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.workspaceSaves = peers.take<IWorkspaceSaves>(),
               .searches = peers.take<IMetricSearches>(),
               .toolViews = peers.take<IToolViews>(),
               .events = peers.take<ISelectedEvent>()});
}

// Each interface the class implements besides IFrameComponent is offered here under its own type.
// A newly added one needs its line too, or other components cannot take it.
void MetricsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IMetricSets>(*this);
  peers.offer<IDroppedMetrics>(*this);
  peers.offer<IMetricsPanels>(*this);
  peers.offer<IMetricsCollection>(*this);
  peers.offer<IHelpTab>(*this);
  peers.offer<IMetricPickers>(*this);
  peers.offer<IMetricsTabs>(*this);
  peers.offer<ITabFacts>(*this);
}

}  // namespace qv::app
