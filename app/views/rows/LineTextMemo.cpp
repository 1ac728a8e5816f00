#include "app/views/rows/LineTextMemo.h"

#include <utility>

namespace qv::app {

void LineTextMemo::startFrame() {
  last_.swap(next_);
  next_.clear();
  cursor_ = 0;
}

bool LineTextMemo::same(const Entry& kept, const Key& key,
                        const std::weak_ptr<const FormatContext>& formatOwner) {
  if (!(kept.key == key)) return false;
  if (key.format == nullptr) return true;
  // A format is known for the same only by its owner: a new one may be made where an old one was freed.
  const std::shared_ptr<const FormatContext> owner = formatOwner.lock();
  return owner != nullptr && owner.get() == key.format && !kept.formatOwner.owner_before(formatOwner) &&
         !formatOwner.owner_before(kept.formatOwner);
}

LineTextMemo::Text* LineTextMemo::find(const Key& key,
                                       const std::weak_ptr<const FormatContext>& formatOwner) {
  while (cursor_ < last_.size() && last_[cursor_].key.start < key.start) ++cursor_;
  // Found once: the caller may move the text on to the next frame.
  if (cursor_ < last_.size() && same(last_[cursor_], key, formatOwner)) return &last_[cursor_++].text;
  return nullptr;
}

void LineTextMemo::keep(Key key, std::weak_ptr<const FormatContext> formatOwner, Text text) {
  next_.push_back(Entry{std::move(key), std::move(formatOwner), std::move(text)});
}

}  // namespace qv::app
