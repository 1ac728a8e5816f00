#pragma once
// Where a report writer puts its UTF-8 bytes: an export file handed out by a persistence broker, or a
// bounded text in memory.

#include <string_view>

namespace qv {

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // False when the bytes were not taken; writers stop at the first refusal.
  virtual bool write(std::string_view bytes) = 0;
};

}  // namespace qv
