/*
 * Hands out the /proc implementations of the metric interfaces and puts their status codes into
 * words. Each query or catalogue is a new object owned by the caller, so two queries never share
 * previous readings.
 */
#include "os/metrics/ProcMetricProvider.h"

#include <unistd.h>

#include "core/base/Format.h"
#include "os/metrics/ProcMetricCatalog.h"
#include "os/metrics/ProcMetricQuery.h"
#include "os/statistics/MachineStatistics.h"

namespace qv::os {

std::unique_ptr<IMetricQuery> ProcMetricProvider::createQuery() {
  const long ticks = sysconf(_SC_CLK_TCK);
  // sysconf gives -1 when it cannot answer; 100 ticks per second is then assumed, because process
  // CPU percentages are divided by this number.
  return std::make_unique<ProcMetricQuery>(ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100);
}

std::unique_ptr<IMetricCatalog> ProcMetricProvider::createCatalog() {
  return std::make_unique<ProcMetricCatalog>();
}

Result<std::vector<ProcessEntry>> ProcMetricProvider::listProcesses() {
  // A temporary catalogue is enough, as listing processes needs nothing from an earlier call.
  return ProcMetricCatalog().listProcesses();
}

std::uint32_t ProcMetricProvider::processorCount() {
  return readProcessorCount();
}

std::u16string ProcMetricProvider::errorText(std::uint32_t status) {
  switch (status) {
    case kProcNoInstance:
      return u"the instance or process is not there now";
    case kProcNoObject:
      return u"this object has no reading on Linux";
    case kProcNoCounter:
      return u"this counter has no reading on Linux";
    case kProcAccessDenied:
      return u"access denied: the process belongs to another user";
    case kProcUnreadable:
      return u"the kernel's figures could not be read";
    default:
      return format(u"status 0x{:08X}", status);
  }
}

}  // namespace qv::os
