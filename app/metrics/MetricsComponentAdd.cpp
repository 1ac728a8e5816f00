// Adding metrics to an open Metrics View: from the METRICS panel's Add to Metrics View, and the
// lookups a drop of metrics uses (the views open, what a dragged key names now).

#include <algorithm>

#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/metrics/IMetricsHost.h"
#include "app/metrics/MetricsAddedText.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "core/base/Format.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "workspace/metricsdrop/MergeDroppedMetrics.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// The pairs come out grouped by document, in the order the workspace lists documents and their
// views. Without a workspace the list is empty, which showMetrics treats as no view being open.
std::vector<std::pair<std::uint32_t, std::u16string>> MetricsComponent::listMetricsViews() const {
  std::vector<std::pair<std::uint32_t, std::u16string>> views;
  if (!host_.workspace()) return views;
  for (const std::uint32_t documentId : host_.workspace()->listDocuments())
    for (const std::uint32_t viewId : host_.workspace()->viewsOfDocument(documentId))
      views.emplace_back(viewId, host_.workspace()->displayNameOf(viewId));
  return views;
}

// A key is looked up first among the series collected now, then in the panel's saved list, so a
// live definition wins over a saved one. The metrics found keep the order of the keys, but a miss
// leaves no placeholder, so positions in the two lists need not match. With three keys, one
// collected, one just saved and one unknown, the result is two metrics and unresolved 1.
ResolvedMetrics MetricsComponent::resolveMetrics(const std::vector<std::u16string>& keys) const {
  ResolvedMetrics resolved;
  if (!host_.workspace()) {
    resolved.unresolved = keys.size();
    return resolved;
  }
  // The saved definitions are parsed only when a key is no longer collected: a drag asks on every move.
  std::optional<std::vector<MetricDefinition>> savedList;
  for (const std::u16string& key : keys) {
    if (const auto series = host_.workspace()->metricService().series(key)) {
      resolved.metrics.push_back(series->definition);
      continue;
    }
    if (!savedList) savedList = panelMetrics();
    const std::vector<MetricDefinition>& saved = *savedList;
    const auto known =
        std::find_if(saved.begin(), saved.end(), [&](const MetricDefinition& m) { return m.key == key; });
    if (known != saved.end())
      resolved.metrics.push_back(*known);
    else
      ++resolved.unresolved;
  }
  return resolved;
}

void MetricsComponent::addMetricsToView(std::uint32_t viewId, const std::vector<MetricDefinition>& metrics,
                                        std::size_t unresolved) {
  if (!host_.workspace()) return;
  ViewState* view = host_.workspace()->findView(viewId);
  MetricsDocument* document = view != nullptr ? host_.workspace()->documentById(view->documentId) : nullptr;
  if (document == nullptr) return;
  const MergedMetrics merged = mergeDroppedMetrics(document->metrics(), metrics);
  // A drop that brings nothing new skips setDocumentMetrics, so it cannot be refused for the
  // collection limit. A refusal returns before the remembered view, the selection or the displays
  // are touched.
  if (!merged.added.empty() && !setDocumentMetrics(*document, merged.metrics)) {
    setStatus(u"Too many metrics are collected - remove some first.", true);
    return;
  }
  lastMetricsView_ = viewId;
  // One metric the view shows already: point at it, since nothing else changes on screen.
  if (merged.already.size() == 1) {
    const auto& shown = document->metrics();
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const MetricDefinition& m) {
      return m.key == merged.already.front();
    });
    // The selection is a position in the document's list, not a key, so it has to be searched in
    // the list as it stands after the merge.
    if (found != shown.end()) view->metrics.selected = static_cast<std::uint64_t>(found - shown.begin());
  }
  refreshMetricsDisplays();
  if (metricsPanel_ != nullptr) metricsPanel_->refresh(true);
  std::u16string text = metricsAddedText(merged, host_.workspace()->displayNameOf(viewId));
  // Appended to the normal status text: 1 gives "1 is no longer collected.", 3 gives "3 are no
  // longer collected.".
  if (unresolved > 0)
    text += format(u" {} {} no longer collected.", unresolved, unresolved == 1 ? u"is" : u"are");
  setStatus(text);
}

void MetricsComponent::showMetrics(const std::vector<MetricDefinition>& metrics,
                                   std::optional<std::uint32_t> viewId) {
  if (metrics.empty() || !host_.workspace()) return;
  const auto views = listMetricsViews();
  const auto isOpen = [&](std::uint32_t id) {
    return std::any_of(views.begin(), views.end(), [id](const auto& view) { return view.first == id; });
  };
  std::optional<std::uint32_t> target;
  // A view asked for by id is either used or, if it has closed, replaced by a new view; the active
  // and last used views are tried just when no id was given.
  if (viewId) {
    if (isOpen(*viewId)) target = *viewId;
  } else if (const ViewState* active = activeView_.activeView();
             active != nullptr && isOpen(active->viewId)) {
    // The remembered id can belong to a view closed since, hence the isOpen test; 0 means no view
    // has been remembered.
    target = active->viewId;
  } else if (lastMetricsView_ != 0 && isOpen(lastMetricsView_)) {
    target = lastMetricsView_;
  }
  if (target) return addMetricsToView(*target, metrics, 0);
  // A single metric lends the new view its name. The setting holds seconds and the view wants
  // milliseconds, so 5 becomes 5000.
  openMetricsViewFor(metrics.size() == 1 ? metrics.front().name : std::u16string(u"Selection"), metrics,
                     settings().metrics.interval * 1000);
}

}  // namespace qv::app
