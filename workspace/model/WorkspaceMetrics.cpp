// The workspace's metrics documents: opening or reusing them, their lookups and their views' state.

#include <algorithm>
#include <memory>
#include <utility>

#include "metrics/document/MetricSetKey.h"
#include "workspace/model/Workspace.h"

namespace qv {

// The workspace keeps ownership: the pointer holds only as long as the document stays in the map.
// Null for an unknown id and for the ids of file and event log documents.
MetricsDocument* Workspace::documentById(std::uint32_t documentId) const {
  const auto it = metricsDocuments_.find(documentId);
  return it == metricsDocuments_.end() ? nullptr : it->second.get();
}

// Two sets are the same when the keys made of title and metrics agree. The interval and the styles
// are not part of the key, so a set that differs only in those finds the open document.
std::optional<std::uint32_t> Workspace::findMetricsDocument(const MetricsDocumentInit& set) const {
  const std::u16string key = metricSetKey(set.title, set.metrics);
  for (const auto& [id, document] : metricsDocuments_)
    if (metricSetKey(document->title(), document->metrics()) == key) return id;
  return std::nullopt;
}

Result<WorkspaceOpenResult> Workspace::attachMetrics(const SourceDescriptor& source,
                                                     const OpenOptions& options) {
  if (source.metricSet.metrics.empty()) return makeError(ErrorKind::InvalidArgument, "metric source");
  if (!options.alwaysNew) {
    // A document without views is not shown again: a new one is made.
    if (const auto found = findMetricsDocument(source.metricSet); found && !viewsOfDocument(*found).empty())
      return showDocument(*found, options);
  }
  // Checked only when a new document is needed, and before an id is taken.
  if (!checkNewTab()) return makeError(ErrorKind::LimitExceeded, "workspace: at most 256 tabs");
  const std::uint32_t documentId = nextDocumentId_++;
  auto document = MetricsDocument::open(documentId, source.metricSet, *metricService_);
  if (!document) return document.error();
  // Stored only after it opened, so a failed open leaves neither a document nor a view; just its
  // id is used up.
  metricsDocuments_.emplace(documentId, std::move(*document));
  const std::uint32_t viewId = createViewState(documentId, targetPane(options), options.startPaused);
  // The pane is asked from the layout because createViewState falls back to the first pane when
  // the target is gone.
  return WorkspaceOpenResult{documentId, viewId, layout_.findLeafOf(viewId).paneId, false};
}

// Takes over how the metrics are shown, not what they are: the name, definitions and styles in
// `state` are not copied. False when the view does not show a metrics document.
bool Workspace::applyMetricsViewState(std::uint32_t viewId, const MetricsViewState& state) {
  ViewState* view = findView(viewId);
  const MetricsDocument* document = view ? documentById(view->documentId) : nullptr;
  if (!document) return false;
  MetricsViewState& metrics = view->metrics;
  metrics.live = state.live;
  metrics.end = state.end;
  metrics.span = state.span;
  metrics.cursor = state.cursor;
  metrics.range = state.range;
  metrics.fit = state.fit;
  // A restored or carried state may name series the document no longer has.
  metrics.selected = state.selected;
  // With three metrics the indexes 0 to 2 are kept and 3 clears the selection.
  if (metrics.selected && *metrics.selected >= document->metrics().size()) metrics.selected.reset();
  metrics.hidden.clear();
  // Hidden series are matched by key, not by index, and keep their order.
  for (const std::u16string& key : state.hidden) {
    const bool known = std::any_of(document->metrics().begin(), document->metrics().end(),
                                   [&key](const MetricDefinition& metric) { return metric.key == key; });
    if (known) metrics.hidden.push_back(key);
  }
  return true;
}

}  // namespace qv
