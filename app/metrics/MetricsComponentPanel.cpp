// The METRICS panel and the general metric commands: the panel's callbacks,
// the collection of its own list, Add Counters, Process Diagnostics, counter names, Metrics Around and
// the search of logs over a chart's range.

#include <algorithm>

#include "app/eventtab/ISelectedEvent.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/metrics/IMetricSearches.h"
#include "app/metrics/IMetricsHost.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metrics/MetricsViewRequest.h"
#include "app/metricsets/MetricsTitle.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "search/launch/SearchRequest.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Names the panel's consumer in the metric service and also titles the view that showMetricsAround
// opens from the panel's list. saveViewAsMetricSet compares a document's title with the same text,
// so both have to change together.
constexpr char16_t kPanelConsumer[] = u"METRICS panel";
// Ticks are 100 ns long, so 300,000,000 of them make 30 s and the whole window around a cursor
// spans one minute.
constexpr std::int64_t kSearchAroundTicks = 300'000'000;  // 30 s either side of the cursor

std::u16string timeOfDayText(std::int64_t utcTicks) {
  return formatLocalTime(utcTicks, false, false);
}

}  // namespace

// The callbacks are the panel's way back into this component. Nearly all of them capture this, so
// the component has to outlive the panel or at least the last callback it makes.
void MetricsComponent::addMetricsPanel() {
  MetricsPanelCallbacks callbacks;
  // Returns null without a workspace and also once the window is exiting, so the panel has to
  // check the pointer each time instead of keeping it.
  callbacks.metricService = [this]() -> MetricService* {
    return host_.workspace() && !host_.exiting() ? &host_.workspace()->metricService() : nullptr;
  };
  callbacks.panelMetrics = [this] { return panelMetrics(); };
  // Settings keep the interval in seconds while the panel works in milliseconds; setPanelMetrics
  // converts it back.
  callbacks.panelInterval = [this] { return static_cast<std::int64_t>(settings().metrics.interval) * 1000; };
  callbacks.setPanelMetrics = [this](const std::vector<MetricDefinition>& metrics, std::int64_t intervalMs) {
    setPanelMetrics(metrics, intervalMs);
  };
  callbacks.panelMessage = [this] { return panelMessage_; };
  callbacks.addCounters = [this] { addCountersToPanel(); };
  callbacks.addProcessDiagnostics = [this] { collectProcessMetrics(true); };
  callbacks.openMetricsView = [this](const std::u16string& title,
                                     const std::vector<MetricDefinition>& metrics, std::int64_t intervalMs) {
    openMetricsViewFor(title, metrics, static_cast<std::uint32_t>(intervalMs));
  };
  callbacks.openMetricsViews = [this] { return listMetricsViews(); };
  callbacks.addToMetricsView = [this](std::optional<std::uint32_t> viewId,
                                      const std::vector<MetricDefinition>& metrics) {
    showMetrics(metrics, viewId);
  };
  callbacks.setRetention = [this](std::uint32_t minutes) {
    settings().metrics.retention = minutes;
    settingsSource_.scheduleSettingsSave();
  };
  callbacks.nameDisplay = [this] { return settings().metrics.counterNames; };
  callbacks.setNameDisplay = [this](std::uint8_t mode) { setCounterNameDisplay(mode); };
  callbacks.showStatus = [this](const std::u16string& text) { setStatus(text); };
  callbacks.copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  auto panel = std::make_unique<CMetricsPanel>(std::move(callbacks));
  // The raw pointer is taken before the move, because the tool panel owns the view afterwards and
  // the unique_ptr here is empty. metricsPanel_ merely observes it.
  metricsPanel_ = panel.get();
  peers_->toolViews.toolPanel()->addView(std::move(panel));
}

// The saved list is stored as one JSON text per metric and is parsed anew on each call. An entry
// that cannot be read is skipped but stays in the settings until setPanelMetrics writes the list
// again.
std::vector<MetricDefinition> MetricsComponent::panelMetrics() const {
  std::vector<MetricDefinition> metrics;
  for (const MetricWatch& watch : settings().metrics.watches) {
    const JsonParseResult parsed = parseJson(utf8ToUtf16(watch.definitionJson), kDefaultJsonLimits);
    if (!parsed.node) continue;
    auto metric = parseMetricDefinition(*parsed.node);
    if (!metric) continue;
    // Keys are unique in the result: of two saved entries with the same key the first one stays.
    if (std::none_of(metrics.begin(), metrics.end(),
                     [&](const MetricDefinition& m) { return m.key == metric->key; }))
      metrics.push_back(std::move(*metric));
  }
  return metrics;
}

// Stores the list and interval, then lets refreshMetricsPanelCollection act on them. The settings
// must be written first, since that method takes no arguments and reads both back from there.
void MetricsComponent::setPanelMetrics(const std::vector<MetricDefinition>& metrics,
                                       std::int64_t intervalMs) {
  settings().metrics.watches.clear();
  // Metrics past kMaxMetricsPerList are dropped from the end of the list without a message.
  for (std::size_t i = 0; i < metrics.size() && i < kMaxMetricsPerList; ++i)
    settings().metrics.watches.push_back(MetricWatch{utf16ToUtf8(metricDefinitionJson(metrics[i]))});
  // Whole seconds are stored, rounded down and never below 1: 2500 ms becomes 2, and 400 ms
  // becomes 0 and is raised to 1.
  settings().metrics.interval = static_cast<std::uint32_t>(std::max<std::int64_t>(1, intervalMs / 1000));
  refreshMetricsPanelCollection();
  settingsSource_.scheduleSettingsSave();
  // Comes after the collection was refreshed, so that the panel can read the panelMessage_ that
  // belongs to the new list.
  if (CToolPanel* shown = peers_->toolViews.toolPanel()) shown->refreshActiveView();
}

// Brings the panel's consumer in the metric service into line with the saved list: removed,
// updated or added. panelConsumer_ holds a usable id just while panelConsumerRegistered_ is true.
// The outcome is reported through panelMessage_, which is empty after a success.
void MetricsComponent::refreshMetricsPanelCollection() {
  if (!host_.workspace()) return;
  panelMessage_.clear();
  MetricService& service = host_.workspace()->metricService();
  const std::vector<MetricDefinition> metrics = panelMetrics();
  // An empty list needs no consumer, and a linked window leaves collecting to the main window.
  // Both give up an existing registration, but the message is set just for a list that has
  // something in it.
  if (metrics.empty() || role_ == WindowRole::Linked) {
    if (panelConsumerRegistered_) service.unregisterConsumer(panelConsumer_);
    panelConsumerRegistered_ = false;
    if (!metrics.empty())
      panelMessage_ = u"The main window collects this list - Open in Metrics View shows it here.";
    return;
  }
  const std::uint64_t intervalMs = static_cast<std::uint64_t>(settings().metrics.interval) * 1000;
  Error failure;
  // An existing consumer is registered again under its own id, which replaces its metrics and
  // interval. If that fails the flag stays true, so the next refresh tries the same id again and
  // does not add a second consumer.
  if (panelConsumerRegistered_) {
    Status updated = service.registerConsumer(panelConsumer_, metrics, intervalMs);
    if (updated) return;
    failure = updated.error();
  } else {
    auto added = service.addConsumer(kPanelConsumer, metrics, intervalMs);
    if (added) {
      panelConsumer_ = *added;
      panelConsumerRegistered_ = true;
      return;
    }
    failure = added.error();
  }
  panelMessage_ = failure.kind == ErrorKind::LimitExceeded
                      ? u"Too many metrics are collected - remove some first."
                      : u"The METRICS panel's counters could not be collected.";
}

void MetricsComponent::setCounterNameDisplay(std::uint8_t mode) {
  // Modes run from 0 to 2. The range test also protects the lookup in texts below, and an
  // unchanged mode returns early, so it causes no save, repaint or status message.
  if (mode > 2 || mode == settings().metrics.counterNames) return;
  settings().metrics.counterNames = mode;
  settingsSource_.scheduleSettingsSave();
  if (host_.workspaceView() != nullptr) host_.workspaceView()->repaintMetricsViews();
  if (metricsPanel_ != nullptr) metricsPanel_->onNewSamples();
  strip_.updateStatusStrip();
  // Indexed by mode, so the order has to follow the values 0, 1 and 2; a further mode needs a text
  // here and a wider range test above.
  const char16_t* const texts[] = {u"Counter names in this system's language.", u"Counter names in English.",
                                   u"Counter names in this system's language and in English."};
  setStatus(texts[mode]);
}

void MetricsComponent::addCountersToPanel() {
  const std::optional<MetricPick> pick = showMetricPicker(&host_.window(), metricPickerContext(true));
  if (pick && metricsPanel_ != nullptr) metricsPanel_->addToPanelList(pick->metrics);
  // The picker may have changed its placement or the name display.
  settingsSource_.scheduleSettingsSave();
}

// Adds the picked metrics to the active Metrics View, or opens a new view for them when none is
// active. The picker is told which of the two to expect through its add mode.
void MetricsComponent::pickCounters() {
  if (!host_.workspace()) return;
  CMetricsView* chart = activeMetricsView();
  const std::optional<MetricPick> pick =
      showMetricPicker(&host_.window(), metricPickerContext(chart != nullptr));
  settingsSource_.scheduleSettingsSave();
  if (!pick) return;
  // Looked up again because the active view may be a different one, or gone, by the time the
  // picker closes; the pointer from before the dialog must not be used.
  chart = activeMetricsView();
  const ViewState* active = activeView_.activeView();
  MetricsDocument* document =
      chart != nullptr && active != nullptr ? host_.workspace()->documentById(active->documentId) : nullptr;
  if (document == nullptr) return openMetricPick(*pick);
  std::vector<MetricDefinition> metrics = document->metrics();
  for (const MetricDefinition& metric : pick->metrics) {
    // The document's own metrics come first and count towards the limit, so once the list is full
    // the remaining picks are left out.
    if (metrics.size() >= kMaxMetricsPerList) break;
    if (std::none_of(metrics.begin(), metrics.end(),
                     [&](const MetricDefinition& m) { return m.key == metric.key; }))
      metrics.push_back(metric);
  }
  if (!setDocumentMetrics(*document, std::move(metrics)))
    setStatus(u"Too many metrics are collected - remove some first.", true);
  // Starts from the document's current styles and overwrites the picked keys, so series that were
  // not picked keep their look.
  SeriesStyles styles = document->styles();
  for (const SeriesStyleEntry& entry : pick->styles.entries()) styles.set(entry.key, entry.style);
  document->setStyles(std::move(styles));
  refreshMetricsDisplays();
}

void MetricsComponent::collectProcessMetrics(bool toPanel) {
  if (!host_.workspace()) return;
  const std::optional<MetricPick> pick =
      bindMetricSet(&host_.window(), processDiagnosticsSet(), host_.workspace()->metricProvider(),
                    executors_.normalExecutor());
  if (!pick) return;
  // If there is no panel to receive the metrics, the pick opens as a Metrics View instead.
  if (toPanel && metricsPanel_ != nullptr) {
    metricsPanel_->addToPanelList(pick->metrics);
    setStatus(u"Collecting " + pick->title + u" in the METRICS panel.");
    return;
  }
  openMetricPick(*pick);
}

void MetricsComponent::openMetricPick(const MetricPick& pick) {
  openMetricsView(metricsViewRequestFromPick(pick), std::nullopt, false);
}

void MetricsComponent::searchMetricsRange() {
  const ViewState* active = activeView_.activeView();
  const ViewState* view =
      host_.workspace() && active != nullptr ? host_.workspace()->findView(active->viewId) : nullptr;
  std::optional<std::pair<std::int64_t, std::int64_t>> window;
  // documentById finds metrics documents, so an active view of another kind leaves the window
  // empty and ends in the hint below.
  if (view != nullptr && host_.workspace()->documentById(view->documentId) != nullptr) {
    // A dragged range wins over the cursor. A cursor alone at tick t gives the window from t -
    // 300,000,000 to t + 300,000,000.
    if (view->metrics.range) {
      window = view->metrics.range;
    } else if (view->metrics.cursor) {
      window = std::make_pair(*view->metrics.cursor - kSearchAroundTicks,
                              *view->metrics.cursor + kSearchAroundTicks);
    }
  }
  if (!window) {
    setStatus(u"Select a range in the Metrics View (drag) or set the cursor (click) first.", true);
    return;
  }
  // The search request takes local times, while the message further down is built from the UTC
  // ticks, since formatLocalTime converts by itself. If either end cannot be converted, no search
  // is shown.
  const std::optional<std::int64_t> from = fileTimeToLocal(window->first);
  const std::optional<std::int64_t> to = fileTimeToLocal(window->second);
  if (!from || !to) return;
  SearchRequest request;
  request.from = *from;
  request.to = *to;
  peers_->searches.showSearchRequest(
      request, format(u"From the Metrics View: {} - {}. Choose what to look for, then Search.",
                      timeOfDayText(window->first), timeOfDayText(window->second)));
}

// Finds the time of the current record, then shows metrics there: in a Metrics View already on
// screen if there is one, otherwise in a new one. It does nothing while a Metrics View itself is
// active.
void MetricsComponent::showMetricsAround() {
  const ViewState* active = activeView_.activeView();
  if (!host_.workspace() || active == nullptr ||
      host_.workspace()->documentById(active->documentId) != nullptr)
    return;
  // A selected event's time takes precedence over that of the record at the caret.
  const std::optional<RecordTime> eventTime = peers_->events.selectedEventTime();
  const RecordTime time = eventTime ? *eventTime : host_.caretRecordTime();
  std::optional<std::int64_t> utc;
  // An instant is UTC already and is taken as it is, a local time is converted, and the other
  // kinds leave utc empty and end in one of the two messages.
  if (time.kind == TimeKind::instant) utc = time.ticks;
  if (time.kind == TimeKind::local) utc = localTimeToUtcTicks(time.ticks);
  if (!utc) {
    setStatus(time.kind == TimeKind::timeOfDay
                  ? u"This record has a time of day but no date - metrics need a complete time."
                  : u"This record has no time - metrics are found by time.");
    return;
  }
  const std::u16string when = formatLocalTime(*utc, true, false);
  // A Metrics View already in front of a pane moves to the time instead of a new one opening.
  if (CWorkspaceView* workspaceView = host_.workspaceView())
    for (const std::uint32_t viewId : workspaceView->shownMetricsViews()) {
      // The first view that can still be found is used and ends the method. It is placed at the
      // time before it is activated and refreshed, so what the refresh draws is the new position.
      ViewState* view = host_.workspace()->findView(viewId);
      if (view == nullptr) continue;
      placeAround(*view, *utc);
      host_.workspace()->activateDocument(viewId);
      host_.refreshWorkspaceView();
      host_.onViewActivated(viewId);
      setStatus(u"Metrics around " + when);
      return;
    }
  const std::vector<MetricDefinition> own = panelMetrics();
  // The panel's own metrics are preferred, with the panel's interval; the built-in host basics set
  // stands in when that list is empty.
  MetricsDocumentInit request =
      own.empty() ? metricsViewRequestFromSet(hostBasicsSet()) : MetricsDocumentInit{};
  if (!own.empty()) {
    request.title = kPanelConsumer;
    request.metrics = own;
    request.intervalMs = settings().metrics.interval * 1000;
  }
  openMetricsView(request, *utc, false);
  MetricService& service = host_.workspace()->metricService();
  // One minute is 600,000,000 ticks. The cast comes before the multiplication because 60 minutes,
  // 36,000,000,000 ticks, would not fit in 32 bits.
  const std::int64_t kept = static_cast<std::int64_t>(service.retentionMinutes()) * 600'000'000;
  // The view is already open at this point, whatever the time; these branches just choose the
  // explanation. With 60 minutes kept, a record 61 minutes old gets the second text and one
  // exactly 60 minutes old the last.
  if (*utc > service.now()) {
    setStatus(format(u"{} is later than now - the view shows the metrics up to now.", when));
  } else if (*utc < service.now() - kept) {
    setStatus(
        format(u"{} is older than the {} minutes of metrics kept in memory - nothing was collected then.",
               when, service.retentionMinutes()));
  } else {
    setStatus(u"Metrics around " + when + u" (metrics exist only from when they were first collected).");
  }
}

}  // namespace qv::app
