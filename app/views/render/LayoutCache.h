#pragma once
// Text layouts kept from frame to frame under a key that says everything they depend on, so a painted
// view lays out a text once while it stays on screen: the log view's rows, the terminal's glyph runs.

#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace qv {

// Text layouts kept across frames under a key; entries not used in the last two frames are dropped.
class LayoutCache {
 public:
  // Starts a frame; a changed generation empties the cache.
  void beginFrame(std::uint64_t generation);
  const QTextLayout* find(const std::u16string& key);
  const QTextLayout* add(const std::u16string& key, std::unique_ptr<QTextLayout> layout);
  std::size_t size() const { return entries_.size(); }
  std::uint64_t hits() const { return hits_; }
  std::uint64_t misses() const { return misses_; }

 private:
  struct Fnv1a {
    std::size_t operator()(const std::u16string& key) const;
  };
  struct Entry {
    std::unique_ptr<QTextLayout> layout;
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<std::u16string, Entry, Fnv1a> entries_;
  std::uint64_t generation_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
};

}  // namespace qv
