/*
 * Answers metric reads through a callable that holds the service only by reference;
 * readMetricSamples keeps the mutex for the whole read, so reads through one access run one after
 * another, and once detach has cleared the callable they answer kHistoryGone.
 */
#include "incidents/capture/MetricHistoryAccess.h"

#include "metrics/service/MetricService.h"

namespace qv {

std::shared_ptr<MetricHistoryAccess> MetricHistoryAccess::of(const MetricService& service) {
  return std::make_shared<MetricHistoryAccess>(
      [&service](std::u16string_view key, std::int64_t from, std::int64_t to) {
        MetricReadResult result;
        const auto series = service.series(key);
        // An unknown key leaves the default code kNotInHistory, which differs from kRead with no
        // samples.
        if (!series) return result;
        result.code = MetricReadResult::kRead;
        result.samples = service.samplesBetween(key, from, to);
        result.intervalMs = static_cast<std::int64_t>(series->intervalMs);
        return result;
      });
}

void MetricHistoryAccess::detach() {
  std::lock_guard lock(mutex_);
  reader_ = nullptr;
}

MetricReadResult readMetricSamples(MetricHistoryAccess& access, std::u16string_view key, std::int64_t from,
                                   std::int64_t to) {
  std::lock_guard lock(access.mutex_);
  if (!access.reader_) {
    MetricReadResult gone;
    gone.code = MetricReadResult::kHistoryGone;
    return gone;
  }
  return access.reader_(key, from, to);
}

}  // namespace qv
