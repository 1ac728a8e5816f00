#pragma once
// The PC's figures taken on a pool thread, and the event that carries them to the System view's window.
// The event owns the sample: a sample whose event is never delivered is freed with it.

#include <QEvent>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/base/Result.h"
#include "os/statistics/MachineStatistics.h"

class QObject;

namespace qv::app {

struct PcSample {
  PcSample();
  ~PcSample();
  PcSample(const PcSample&) = delete;
  PcSample& operator=(const PcSample&) = delete;

  Result<MachineStatistics> machine;
  bool threadCountRead = false;
  std::uint32_t threadCount = 0;

  // Samples alive in the process; a sample lost on its way would show here as one that never goes.
  static int liveCount();

 private:
  static std::atomic<int> live_;
};

class PcSampleEvent : public QEvent {
 public:
  // The window's message that a sample arrived.
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);

  explicit PcSampleEvent(std::unique_ptr<PcSample> sample) : QEvent(kType), sample_(std::move(sample)) {}

  std::unique_ptr<PcSample> takeSample() { return std::move(sample_); }

 private:
  std::unique_ptr<PcSample> sample_;
};

// Posts the sample to `window` (any thread). When it cannot be posted, the sample is freed here and
// the answer is false.
bool postPcSample(QObject* window, std::unique_ptr<PcSample> sample);

}  // namespace qv::app
