/*
 * Keeps the state of a metrics document in step with its consumer in the metric service. create
 * checks the input and makes a document without a service; open builds on it, registers a consumer
 * and holds the registration in collection_. Changes of interval or metrics go to the service
 * first and reach the document only once accepted. differsFromSet compares the result with the
 * saved set, and tabTitle shows the outcome.
 */
#include "metrics/document/MetricsDocument.h"

#include <algorithm>
#include <memory>
#include <string>

#include "metrics/definition/MetricDefinitionJson.h"

namespace qv {
namespace {

// Only an exact entry passes: 1500 is refused although it lies between 1000 and 2000.
bool isCollectableInterval(std::uint32_t intervalMs) {
  return std::find(kMetricIntervalsMs.begin(), kMetricIntervalsMs.end(), intervalMs) !=
         kMetricIntervalsMs.end();
}

std::u16string metricsDocumentCaption(std::u16string_view title) {
  return u"Metrics: " + std::u16string(title);
}

}  // namespace

Result<MetricsDocument> MetricsDocument::create(std::uint32_t id, MetricsDocumentInit init) {
  if (!isCollectableInterval(init.intervalMs))
    return makeError(ErrorKind::InvalidArgument, "metric interval");
  if (init.metrics.size() > kMaxMetricsPerList)
    return makeError(ErrorKind::LimitExceeded, "metrics per consumer");
  return MetricsDocument(id, std::move(init));
}

Result<std::unique_ptr<MetricsDocument>> MetricsDocument::open(std::uint32_t id, MetricsDocumentInit init,
                                                               MetricService& service) {
  auto document = create(id, std::move(init));
  if (!document) return document.error();
  // Runs after the checks of create, so the service is not asked to collect a list or interval the
  // document itself refuses.
  const auto consumer = service.addConsumer(metricsDocumentCaption(document->title_), document->metrics_,
                                            document->intervalMs_);
  if (!consumer) return consumer.error();
  // From here the registration belongs to the document and moves with it to the heap below.
  document->collection_ = MetricConsumerRegistration(&service, *consumer);
  return std::make_unique<MetricsDocument>(std::move(*document));
}

// collection_ starts without a service; until open fills it, the setters change the document
// alone.
MetricsDocument::MetricsDocument(std::uint32_t id, MetricsDocumentInit init)
    : id_(id),
      title_(std::move(init.title)),
      metrics_(std::move(init.metrics)),
      intervalMs_(init.intervalMs),
      styles_(std::move(init.styles)),
      origin_(std::move(init.origin)) {}

void MetricsDocument::rename(std::u16string title) {
  // The title changes first because the caption sent to the service is made from title_.
  title_ = std::move(title);
  if (MetricService* service = collection_.service())
    service->renameConsumer(collection_.consumerId(), metricsDocumentCaption(title_));
}

Status MetricsDocument::setInterval(std::uint32_t intervalMs) {
  if (!isCollectableInterval(intervalMs)) return makeError(ErrorKind::InvalidArgument, "metric interval");
  if (MetricService* service = collection_.service()) {
    // Registers the same consumer id again with the current metrics; a refusal returns before
    // intervalMs_ changes.
    if (auto registered = service->registerConsumer(collection_.consumerId(), metrics_, intervalMs);
        !registered)
      return registered;
  }
  intervalMs_ = intervalMs;
  return ok();
}

Status MetricsDocument::setMetrics(std::vector<MetricDefinition> metrics) {
  if (metrics.size() > kMaxMetricsPerList) return makeError(ErrorKind::LimitExceeded, "metrics per consumer");
  if (MetricService* service = collection_.service()) {
    // The new list is passed unmoved, since it is still needed for metrics_ below.
    if (auto registered = service->registerConsumer(collection_.consumerId(), metrics, intervalMs_);
        !registered)
      return registered;
  }
  // Must come before keepOnly, which goes by the new list.
  metrics_ = std::move(metrics);
  // A series taken out takes its colour and name with it; added back, it starts as a new series.
  styles_.keepOnly(metrics_);
  return ok();
}

void MetricsDocument::setSeriesName(std::size_t position, std::u16string_view name) {
  // The alias is stored under the series key, not the position, so reordering does not hand it to
  // another series.
  if (position < metrics_.size()) styles_.setAlias(metrics_[position].key, name);
}

void MetricsDocument::setStyles(SeriesStyles styles) {
  styles_ = std::move(styles);
}

bool MetricsDocument::differsFromSet() const {
  if (!origin_.hasSet()) return false;
  // The size test also protects the comparison below, which reads as many saved metrics as the
  // document has.
  if (metrics_.size() != origin_.metrics.size() || styles_ != origin_.styles) return true;
  // Order counts: a set saved as A, B differs from a document showing B, A. Title and interval are
  // not compared.
  return !std::equal(metrics_.begin(), metrics_.end(), origin_.metrics.begin(),
                     [](const MetricDefinition& a, const MetricDefinition& b) { return a.key == b.key; });
}

std::u16string MetricsDocument::tabTitle() const {
  return metricsDocumentCaption(title_) + (differsFromSet() ? u" *" : u"");
}

}  // namespace qv
