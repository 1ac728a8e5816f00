#pragma once
// The status strip as a document whose last tab closed takes its growth meter with it. The status
// component implements it; it lives here because the strip stands above the live sources.

#include <cstdint>

namespace qv::app {

class IGrowthMeters {
 public:
  virtual ~IGrowthMeters() = default;

  virtual void forgetGrowthMeter(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
