#pragma once
// The workspace document behind a Metrics View: its title, its metrics in series order, the collection
// interval, the series styles and the Metric Set it came from. Collection belongs to the metric service;
// this record holds what the view and the tab show.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/document/SavedSetState.h"
#include "metrics/service/MetricConsumerRegistration.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv {

// The collection intervals a consumer of the metric service may ask for.
inline constexpr std::array<std::uint32_t, 5> kMetricIntervalsMs = {1000, 2000, 5000, 10000, 30000};

struct MetricsDocumentInit {
  std::u16string title;
  std::vector<MetricDefinition> metrics;  // in series order
  std::uint32_t intervalMs = 1000;
  SeriesStyles styles;   // with the one-lane-per-unit flag
  SavedSetState origin;  // no set id: opened from no Metric Set
};

class MetricsDocument {
 public:
  // Refuses what the metric service would refuse to collect: an interval other than the five
  // (invalid argument, "metric interval") and more than 64 metrics (limit exceeded, "metrics per consumer").
  static Result<MetricsDocument> create(std::uint32_t id, MetricsDocumentInit init);
  // A document whose metrics `service` collects for the consumer "Metrics: " and the title, until the
  // document goes. The service's refusal is the error (cancelled, "metrics stopping", while it stops).
  static Result<std::unique_ptr<MetricsDocument>> open(std::uint32_t id, MetricsDocumentInit init,
                                                       MetricService& service);

  std::uint32_t id() const { return id_; }
  const std::u16string& title() const { return title_; }
  const std::vector<MetricDefinition>& metrics() const { return metrics_; }
  std::uint32_t intervalMs() const { return intervalMs_; }
  const SeriesStyles& styles() const { return styles_; }
  const SavedSetState& origin() const { return origin_; }
  // The consumer that collects the metrics; 0 for a document made without the service.
  std::uint64_t consumerId() const { return collection_.consumerId(); }

  // Renames the consumer too.
  void rename(std::u16string title);
  // Keeps the interval when the new one is not among kMetricIntervalsMs or the service refuses it.
  Status setInterval(std::uint32_t intervalMs);
  // Replaces the metrics in series order; more than 64, or the service's refusal, keeps the old ones.
  Status setMetrics(std::vector<MetricDefinition> metrics);
  // The alias of the series at that position; nothing for a position past the end.
  void setSeriesName(std::size_t position, std::u16string_view name);
  void setStyles(SeriesStyles styles);
  // The Metric Set the document now belongs to, as saved.
  void setOrigin(SavedSetState origin) { origin_ = std::move(origin); }

  // Only for a document from a Metric Set: true when the number of metrics, the key at any position or
  // the styles (with the lanes flag) differ from the set's as saved.
  bool differsFromSet() const;
  // "Metrics: " and the title, with " *" when the document differs from its set.
  std::u16string tabTitle() const;

 private:
  MetricsDocument(std::uint32_t id, MetricsDocumentInit init);

  std::uint32_t id_ = 0;
  std::u16string title_;
  std::vector<MetricDefinition> metrics_;
  std::uint32_t intervalMs_ = 1000;
  SeriesStyles styles_;
  SavedSetState origin_;
  MetricConsumerRegistration collection_;
};

}  // namespace qv
