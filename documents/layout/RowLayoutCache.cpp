/*
 * Hands out shared row layouts, building one when no kept layout fits the request. At most one
 * layout is kept per line start, and the least recently used go first when a limit is passed.
 * Callers hold shared pointers, so a layout dropped here lives on until its last user releases it.
 */
#include "documents/layout/RowLayoutCache.h"

#include <algorithm>

namespace qv {

Result<std::shared_ptr<const RowLayout>> RowLayoutCache::get(LineScanner& scanner, const LineExtent& line,
                                                             std::uint32_t tabWidth, const RowWrap& wrap) {
  if (scanner.shrinkCount() != seenShrinks_) {
    layouts_.clear();
    seenShrinks_ = scanner.shrinkCount();
  }
  ++useCounter_;
  const auto cached = std::find_if(layouts_.begin(), layouts_.end(),
                                   [&](const auto& layout) { return layout->lineStart == line.start; });
  if (cached != layouts_.end()) {
    RowLayout& layout = **cached;
    // A last line that has grown keeps its start but not its end, so it is laid out again.
    const bool sameLine =
        layout.lineEnd == line.contentEnd && layout.nextLine == line.nextStart && layout.tabWidth == tabWidth;
    // A layout wrapped at 80 serves a request without wrapping, but one for 100 replaces it.
    if (sameLine && (wrap.columns == 0 || layout.wrap == wrap)) {
      layout.lastUse = useCounter_;
      return std::shared_ptr<const RowLayout>(*cached);
    }
    // Removed before the build, so if that fails the line has no entry.
    layouts_.erase(cached);
  }
  auto built = RowLayout::build(scanner, line, tabWidth, wrap, scratch_);
  if (!built) return built.error();
  ++built_;
  releaseLargeScratch();
  (*built)->lastUse = useCounter_;
  layouts_.push_back(*built);
  // The new layout already carries the highest use stamp, so trimming evicts the others first.
  trim();
  return std::shared_ptr<const RowLayout>(std::move(*built));
}

std::shared_ptr<const RowLayout> RowLayoutCache::find(const LineScanner& scanner,
                                                      const LineExtent& line) const {
  // Being const, this leaves outdated layouts for the next `get` to clear; it also does not renew
  // a layout's use stamp.
  if (scanner.shrinkCount() != seenShrinks_) return nullptr;
  for (const auto& layout : layouts_) {
    if (layout->lineStart == line.start && layout->lineEnd == line.contentEnd &&
        layout->nextLine == line.nextStart)
      return layout;
  }
  return nullptr;
}

// A double-byte line is read as one piece; its buffers are not kept for the next, ordinary line.
void RowLayoutCache::releaseLargeScratch() {
  // Ordinary pieces of 65,540 bytes stay below the limit and keep their buffers.
  if (scratch_.bytes.capacity() <= kScratchKeep) return;
  scratch_ = RowLayoutScratch{};
}

void RowLayoutCache::trim() {
  const auto bytes = [&] {
    std::size_t total = 0;
    for (const auto& layout : layouts_) total += layout->memoryBytes();
    return total;
  };
  // One layout always stays, even if it alone exceeds kMaxBytes.
  while (layouts_.size() >= 2 && (layouts_.size() > kMaxLayouts || bytes() > kMaxBytes)) {
    layouts_.erase(std::min_element(layouts_.begin(), layouts_.end(),
                                    [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; }));
  }
}

}  // namespace qv
