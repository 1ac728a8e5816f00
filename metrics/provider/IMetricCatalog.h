#pragma once
// What a metric provider can read: its objects, their counters and instances, and the running
// processes. Browsing it collects nothing; a catalogue is used by one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Result.h"

namespace qv {

// One object or one counter.
struct CatalogEntry {
  std::u16string name;         // as this system shows it
  std::u16string englishName;  // empty when none is known
  std::u16string counterSet;   // lower-case GUID text of the object's counter set; empty for a counter

  friend bool operator==(const CatalogEntry&, const CatalogEntry&) = default;
};

struct ProcessEntry {
  std::u16string name;  // the instance name the counters use
  std::uint32_t pid = 0;

  friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

class IMetricCatalog {
 public:
  virtual ~IMetricCatalog() = default;
  virtual Result<std::vector<CatalogEntry>> objects() = 0;
  // Clears and fills both lists; an object that does not exist fails with the kind not found.
  virtual Status items(const std::u16string& object, std::vector<CatalogEntry>& counters,
                       std::vector<std::u16string>& instances) = 0;
  // Sorted by lower-cased name, then by ascending id.
  virtual Result<std::vector<ProcessEntry>> listProcesses() = 0;
};

}  // namespace qv
