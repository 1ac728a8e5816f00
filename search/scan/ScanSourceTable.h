#pragma once
// The session's table of sources and its pools of excerpt texts, shared by the session's readers and
// the scans that add to it; every operation holds the table's mutex for its own duration.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv::scan {

class ScanSourceTable {
 public:
  // The index of the appended excerpt.
  std::int32_t addText(std::u16string text);
  std::int32_t addExtraText(std::u16string text);
  // How far a source read while it is still being decoded has come; a row is made when needed.
  void setSizeReached(std::int32_t source, std::uint64_t size);

  std::u16string text(std::int32_t id) const;  // empty for an unknown id
  std::u16string extraText(std::int32_t id) const;
  std::uint64_t sizeReached(std::int32_t source) const;  // 0 for an unknown source
  std::size_t textCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint64_t> sizeReached_;
  std::vector<std::u16string> texts_;
  std::vector<std::u16string> extraTexts_;
};

}  // namespace qv::scan
