#pragma once
// Where a report's UTF-8 bytes go: an export file or a bounded text in memory.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/export/ReportSink.h"

namespace qv {

// Collects bytes up to `limit`; a write that would pass it is refused whole and sets `overflow`.
class BoundedStringSink final : public ReportSink {
 public:
  explicit BoundedStringSink(std::size_t limit) : limit(limit) {}
  bool write(std::string_view bytes) override;

  std::string text;
  std::size_t limit = 0;
  bool overflow = false;
};

}  // namespace qv
