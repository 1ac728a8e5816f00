#pragma once
// The catalogue of the /proc metric provider: the objects it can read, their counters and instances
// (processors, processes, disks, interfaces), and the running processes.

#include <string>
#include <vector>

#include "metrics/provider/IMetricCatalog.h"

namespace qv::os {

class ProcMetricCatalog : public IMetricCatalog {
 public:
  Result<std::vector<CatalogEntry>> objects() override;
  Status items(const std::u16string& object, std::vector<CatalogEntry>& counters,
               std::vector<std::u16string>& instances) override;
  Result<std::vector<ProcessEntry>> listProcesses() override;
};

}  // namespace qv::os
