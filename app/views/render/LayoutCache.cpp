/*
 * Keeps text layouts under string keys and ages them by a frame counter. beginFrame() sweeps;
 * find() and add() stamp an entry with the current frame, and the pointers they return last until
 * the entry is swept or replaced.
 */
#include "app/views/render/LayoutCache.h"

namespace qv {

std::size_t LayoutCache::Fnv1a::operator()(const std::u16string& key) const {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char16_t unit : key) {
    for (const auto byte : {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)}) {
      hash ^= byte;
      hash *= 0x100000001b3ULL;
    }
  }
  return static_cast<std::size_t>(hash);
}

void LayoutCache::beginFrame(std::uint64_t generation) {
  // In frame 10 an entry last used in frame 8 stays, and one of frame 7 goes, as 7 + 1 < 9.
  ++frame_;
  if (generation != generation_) {
    entries_.clear();
    generation_ = generation;
    return;
  }
  // Keep what the previous frame used.
  std::erase_if(entries_, [this](const auto& entry) { return entry.second.lastFrame + 1 < frame_ - 1; });
}

const QTextLayout* LayoutCache::find(const std::u16string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  it->second.lastFrame = frame_;
  return it->second.layout.get();
}

const QTextLayout* LayoutCache::add(const std::u16string& key, std::unique_ptr<QTextLayout> layout) {
  Entry& entry = entries_[key];
  entry.layout = std::move(layout);
  entry.lastFrame = frame_;
  return entry.layout.get();
}

}  // namespace qv
