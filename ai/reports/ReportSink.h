#pragma once
// Where a report's UTF-8 bytes go: an export file or a bounded text in memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // False when the bytes were not taken; the writers stop at the first refusal.
  virtual bool write(std::string_view bytes) = 0;
};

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
