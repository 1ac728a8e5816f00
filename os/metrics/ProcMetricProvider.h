#pragma once
// The metric provider of this system: Windows counter paths that have a Linux reading are read from
// /proc and /sys (ProcMetricQuery). Holds no state; the workspace shares one with the metric service.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metrics/provider/IMetricProvider.h"

namespace qv::os {

class ProcMetricProvider : public IMetricProvider {
 public:
  std::unique_ptr<IMetricQuery> createQuery() override;
  std::unique_ptr<IMetricCatalog> createCatalog() override;
  Result<std::vector<ProcessEntry>> listProcesses() override;
  std::uint32_t processorCount() override;
  // The statuses of ProcMetricQuery; "status 0x" and eight upper-case hexadecimal digits for any other.
  std::u16string errorText(std::uint32_t status) override;
};

}  // namespace qv::os
