#include "metrics/document/MetricsDocument.h"

#include <algorithm>

#include "metrics/definition/MetricDefinitionJson.h"

namespace qv {
namespace {

bool isCollectableInterval(std::uint32_t intervalMs) {
  return std::find(kMetricIntervalsMs.begin(), kMetricIntervalsMs.end(), intervalMs) !=
         kMetricIntervalsMs.end();
}

}  // namespace

Result<MetricsDocument> MetricsDocument::create(std::uint32_t id, MetricsDocumentInit init) {
  if (!isCollectableInterval(init.intervalMs))
    return makeError(ErrorKind::InvalidArgument, "metric interval");
  if (init.metrics.size() > kMaxMetricsPerList)
    return makeError(ErrorKind::LimitExceeded, "metrics per consumer");
  return MetricsDocument(id, std::move(init));
}

MetricsDocument::MetricsDocument(std::uint32_t id, MetricsDocumentInit init)
    : id_(id),
      title_(std::move(init.title)),
      metrics_(std::move(init.metrics)),
      intervalMs_(init.intervalMs),
      styles_(std::move(init.styles)),
      origin_(std::move(init.origin)) {}

void MetricsDocument::rename(std::u16string title) {
  title_ = std::move(title);
}

Status MetricsDocument::setInterval(std::uint32_t intervalMs) {
  if (!isCollectableInterval(intervalMs)) return makeError(ErrorKind::InvalidArgument, "metric interval");
  intervalMs_ = intervalMs;
  return ok();
}

void MetricsDocument::setSeriesName(std::size_t position, std::u16string_view name) {
  if (position < metrics_.size()) styles_.setAlias(metrics_[position].key, name);
}

void MetricsDocument::setStyles(SeriesStyles styles) {
  styles_ = std::move(styles);
}

bool MetricsDocument::differsFromSet() const {
  if (!origin_.hasSet()) return false;
  if (metrics_.size() != origin_.metrics.size() || styles_ != origin_.styles) return true;
  return !std::equal(metrics_.begin(), metrics_.end(), origin_.metrics.begin(),
                     [](const MetricDefinition& a, const MetricDefinition& b) { return a.key == b.key; });
}

std::u16string MetricsDocument::tabTitle() const {
  return u"Metrics: " + title_ + (differsFromSet() ? u" *" : u"");
}

}  // namespace qv
