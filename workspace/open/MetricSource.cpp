/*
 * Converts metric sets between the form saved with a view and the form a metrics document works
 * with. On the way in, each definition is parsed from its JSON text and the set becomes a source
 * to open; on the way out, an open document is written back into the same state. The set a
 * document came from travels along as its origin, with its own metrics and styles. A reader
 * installed once lets other code check and normalise single definitions with the same parser and
 * writer.
 */
#include "workspace/open/MetricSource.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/JsonParser.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "workspace/viewstate/MetricDefinitionCodec.h"

namespace qv {
namespace {

// Nothing is returned both for text that is not JSON and for JSON that is no valid metric; the
// caller does not learn which.
std::optional<MetricDefinition> metricOfSaved(const SavedMetric& saved) {
  const JsonParseResult parsed = parseJson(saved.definitionJson, kDefaultJsonLimits);
  if (!parsed.node) return std::nullopt;
  auto definition = parseMetricDefinition(*parsed.node);
  if (!definition) return std::nullopt;
  return std::move(*definition);
}

// All or nothing: one unreadable metric fails the whole set, so no set is opened with series
// missing. An empty list gives an empty set.
Result<std::vector<MetricDefinition>> metricsOfSaved(const std::vector<SavedMetric>& saved) {
  std::vector<MetricDefinition> metrics;
  for (const SavedMetric& one : saved) {
    auto metric = metricOfSaved(one);
    if (!metric) return makeError(ErrorKind::InvalidData, "metric source");
    metrics.push_back(std::move(*metric));
  }
  return metrics;
}

SeriesStyles seriesStylesOf(const MetricStyles& saved) {
  SeriesStyles styles;
  styles.overlay = saved.overlay;
  // A style without a colour is stored as 0 with its flag off, which keeps it apart from a chosen
  // colour of 0.
  for (const SavedSeriesStyle& style : saved.styles)
    styles.set(style.metric, SeriesStyle{style.color.value_or(0), style.color.has_value(), style.alias});
  return styles;
}

MetricStyles savedStylesOf(const SeriesStyles& styles) {
  MetricStyles saved;
  saved.overlay = styles.overlay;
  for (const SeriesStyleEntry& entry : styles.entries()) {
    SavedSeriesStyle style{entry.key, std::nullopt, entry.style.alias};
    // The flag decides, not the value, so a missing colour is saved as missing and survives the
    // round trip.
    if (entry.style.hasColor) style.color = entry.style.color;
    saved.styles.push_back(std::move(style));
  }
  return saved;
}

std::vector<SavedMetric> savedMetricsOf(const std::vector<MetricDefinition>& metrics) {
  std::vector<SavedMetric> saved;
  for (const MetricDefinition& metric : metrics) saved.push_back({metric.key, metricDefinitionJson(metric)});
  return saved;
}

}  // namespace

Result<SourceDescriptor> makeMetricSource(const MetricsViewState& state) {
  auto metrics = metricsOfSaved(state.metrics);
  if (!metrics) return metrics.error();
  // The origin's metrics must be readable too, and both lists are parsed before the source is
  // built. A state without an origin passes with an empty list.
  auto originMetrics = metricsOfSaved(state.origin.metrics);
  if (!originMetrics) return originMetrics.error();
  SourceDescriptor source;
  source.kind = DocumentKind::Metrics;
  MetricsDocumentInit& set = source.metricSet;
  set.title = state.name;
  set.metrics = std::move(*metrics);
  set.intervalMs = static_cast<std::uint32_t>(state.intervalMs);
  set.styles = seriesStylesOf(state.styles);
  set.origin.setId = state.origin.id;
  set.origin.builtIn = state.origin.builtin;
  set.origin.metrics = std::move(*originMetrics);
  set.origin.styles = seriesStylesOf(state.origin.styles);
  return source;
}

void describeMetricsDocument(const MetricsDocument& document, MetricsViewState& state) {
  state.name = document.title();
  state.metrics = savedMetricsOf(document.metrics());
  state.intervalMs = document.intervalMs();
  state.styles = savedStylesOf(document.styles());
  const SavedSetState& origin = document.origin();
  // Cleared first, because the caller's state may still hold the origin of an earlier description;
  // a document without a set then leaves it empty.
  state.origin = MetricsOrigin{};
  if (!origin.hasSet()) return;
  state.origin.id = origin.setId;
  state.origin.builtin = origin.builtIn;
  state.origin.metrics = savedMetricsOf(origin.metrics);
  state.origin.styles = savedStylesOf(origin.styles);
}

// A reader already in place is kept, so repeated calls change nothing.
void installMetricsEngineReader() {
  if (metricDefinitionReader()) return;
  installMetricDefinitionReader([](const JsonNode& node) -> Checked<SavedMetric> {
    auto definition = parseMetricDefinition(node);
    if (!definition) return definition.refusal();
    // The text is written anew from the parsed definition, so what is saved has the writer's form
    // and not that of the input.
    return SavedMetric{definition->key, metricDefinitionJson(*definition)};
  });
}

}  // namespace qv
