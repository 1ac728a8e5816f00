/*
 * Fills the description of a new Metrics View either from a stored set or from a picker's result;
 * fields that are not assigned keep the defaults of MetricsDocumentInit.
 */
#include "app/metrics/MetricsViewRequest.h"

namespace qv::app {

MetricsDocumentInit metricsViewRequestFromSet(const MetricSet& set) {
  MetricsDocumentInit request;
  request.title = set.name;
  request.metrics = set.metrics;
  request.styles = set.styles;
  request.origin.setId = set.id;
  request.origin.builtIn = set.builtin;
  // The origin gets the same metrics and styles as the view, so the view starts out equal to its
  // set.
  request.origin.metrics = set.metrics;
  request.origin.styles = set.styles;
  return request;
}

MetricsDocumentInit metricsViewRequestFromPick(const MetricPick& pick) {
  MetricsDocumentInit request;
  request.title = pick.title;
  request.metrics = pick.metrics;
  request.styles = pick.styles;
  request.origin = pick.origin;
  return request;
}

}  // namespace qv::app
