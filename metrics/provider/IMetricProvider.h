#pragma once
// The one way the metrics engine reads counters: a provider makes queries and catalogues. It holds no
// state of its own and may be used from any thread; the workspace shares one with the metric service.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "metrics/provider/IMetricCatalog.h"
#include "metrics/provider/IMetricQuery.h"

namespace qv {

class IMetricProvider {
 public:
  virtual ~IMetricProvider() = default;
  virtual std::unique_ptr<IMetricQuery> createQuery() = 0;
  virtual std::unique_ptr<IMetricCatalog> createCatalog() = 0;
  virtual Result<std::vector<ProcessEntry>> listProcesses() = 0;
  // The logical processors, at least 1.
  virtual std::uint32_t processorCount() = 0;
  // The text of a status that a reading or a failed add carries.
  virtual std::u16string errorText(std::uint32_t status) = 0;
};

}  // namespace qv
