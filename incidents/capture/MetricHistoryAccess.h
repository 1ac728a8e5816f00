#pragma once
// The program's metric history as incident captures read it: shared with the metrics engine and
// detached under its mutex when the incident service shuts down, so that a capture reading at that
// moment either finishes its read or finds the history gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "metrics/series/MetricSample.h"

namespace qv {

class MetricService;

struct MetricReadResult {
  static constexpr std::uint8_t kRead = 0;
  static constexpr std::uint8_t kNotInHistory = 1;
  static constexpr std::uint8_t kHistoryGone = 2;

  std::uint8_t code = kNotInHistory;
  std::vector<MetricSample> samples;
  std::int64_t intervalMs = 0;
};

class MetricHistoryAccess {
 public:
  // Reads one metric's samples of [from, to]: code read or not in the history.
  using Reader = std::function<MetricReadResult(std::u16string_view key, std::int64_t from, std::int64_t to)>;

  explicit MetricHistoryAccess(Reader reader) : reader_(std::move(reader)) {}
  // The history of the metrics engine, which must outlive the access or be detached first.
  static std::shared_ptr<MetricHistoryAccess> of(const MetricService& service);
  void detach();

 private:
  friend MetricReadResult readMetricSamples(MetricHistoryAccess& access, std::u16string_view key,
                                            std::int64_t from, std::int64_t to);
  std::mutex mutex_;
  Reader reader_;
};

// The samples of one metric in [from, to], with the metric's sampling interval.
MetricReadResult readMetricSamples(MetricHistoryAccess& access, std::u16string_view key, std::int64_t from,
                                   std::int64_t to);

}  // namespace qv
