#pragma once
// The row layouts of the long lines of one line scanner, built on demand and kept while they are used:
// at most 64 layouts and about 8 MiB of layout data. Emptied when the scanner's data shrank, since
// the layouts were computed from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/Result.h"
#include "documents/layout/RowLayout.h"
#include "sources/lines/LineScanner.h"

namespace qv {

class RowLayoutCache {
 public:
  static constexpr std::size_t kMaxLayouts = 64;
  static constexpr std::size_t kMaxBytes = 8'388'608;

  // A layout with wrap rows also serves a request without wrapping.
  Result<std::shared_ptr<const RowLayout>> get(LineScanner& scanner, const LineExtent& line,
                                               std::uint32_t tabWidth, const RowWrap& wrap = {});

  // A layout of exactly this line kept here, whatever its tab width and wrap, none when there is none or
  // the data shrank since it was built: for a reader that needs only the line's units and code points.
  std::shared_ptr<const RowLayout> find(const LineScanner& scanner, const LineExtent& line) const;

  void clear() { layouts_.clear(); }
  std::size_t size() const { return layouts_.size(); }
  std::uint64_t built() const { return built_; }

 private:
  static constexpr std::size_t kScratchKeep = 262'144;

  void trim();
  void releaseLargeScratch();

  std::vector<std::shared_ptr<RowLayout>> layouts_;
  std::uint64_t useCounter_ = 0;
  std::uint64_t built_ = 0;
  std::uint64_t seenShrinks_ = 0;
  RowLayoutScratch scratch_;
};

}  // namespace qv
