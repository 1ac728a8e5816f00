#pragma once
// The dated series as the status strip names the pattern a document's series follows. The series
// implement it; it lives here because they stand above the status strip.

#include <cstdint>
#include <optional>

#include "series/patterns/NamePattern.h"

namespace qv::app {

class IStatusSeries {
 public:
  virtual ~IStatusSeries() = default;

  // None outside a series.
  virtual std::optional<NamePattern> seriesPatternOf(std::uint32_t documentId) const = 0;
};

}  // namespace qv::app
