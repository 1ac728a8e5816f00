#include "app/views/rows/LineTextMemo.h"

#include <utility>

namespace qv::app {

void LineTextMemo::startFrame() {
  last_.swap(next_);
  next_.clear();
  cursor_ = 0;
}

bool LineTextMemo::same(const Key& kept, const Key& asked) {
  if (kept.start != asked.start || kept.contentEnd != asked.contentEnd || kept.nextStart != asked.nextStart ||
      kept.generation != asked.generation || !(kept.encoding == asked.encoding) ||
      kept.tabWidth != asked.tabWidth || !(kept.markupBefore == asked.markupBefore) ||
      kept.format != asked.format)
    return false;
  if (asked.format == nullptr) return true;
  // A format is known for the same only by its owner: a new one may be made where an old one was freed.
  const std::shared_ptr<const FormatContext> owner = asked.formatOwner.lock();
  return owner != nullptr && owner.get() == asked.format &&
         !kept.formatOwner.owner_before(asked.formatOwner) &&
         !asked.formatOwner.owner_before(kept.formatOwner);
}

LineTextMemo::Text* LineTextMemo::find(const Key& key) {
  while (cursor_ < last_.size() && last_[cursor_].key.start < key.start) ++cursor_;
  // Found once: the caller may move the text on to the next frame.
  if (cursor_ < last_.size() && same(last_[cursor_].key, key)) return &last_[cursor_++].text;
  return nullptr;
}

void LineTextMemo::keep(Key key, Text text) {
  next_.push_back(Entry{std::move(key), std::move(text)});
}

}  // namespace qv::app
