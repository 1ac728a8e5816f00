#include "app/views/system/PcSample.h"

#include <QCoreApplication>

namespace qv::app {

std::atomic<int> PcSample::live_{0};

PcSample::PcSample() : machine(makeError(ErrorKind::Internal, "GetSystemTimes")) {
  live_.fetch_add(1);
}

PcSample::~PcSample() {
  live_.fetch_sub(1);
}

int PcSample::liveCount() {
  return live_.load();
}

bool postPcSample(QObject* window, std::unique_ptr<PcSample> sample) {
  if (window == nullptr || QCoreApplication::instance() == nullptr) return false;  // freed on return
  // Qt takes the event even when it cannot queue it, and deletes it (and the sample) then.
  QCoreApplication::postEvent(window, new PcSampleEvent(std::move(sample)));
  return true;
}

}  // namespace qv::app
