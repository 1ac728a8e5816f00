#pragma once
// What a search session's hits point into: its source records, the pools of excerpt texts and the
// key table of sequence searches. Shared by the session, its job and its readers; every operation
// holds the storage's mutex for its own duration and an append returns the new element's index.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "search/scan/SourceRecord.h"

namespace qv {

class Storage {
 public:
  std::int32_t addSource(SourceRecord record);
  std::optional<SourceRecord> source(std::int32_t index) const;
  std::vector<SourceRecord> sources() const;
  std::size_t sourceCount() const;
  // Fills in what the launch or a scan learns after registering a source.
  void updateSource(std::int32_t index, const SourceRecord& record);

  std::int32_t addText(std::u16string text);
  std::int32_t addExtraText(std::u16string text);
  std::u16string text(std::int32_t id) const;  // empty for an unknown id
  std::u16string extraText(std::int32_t id) const;
  std::size_t textCount() const;

  // The "name=value" texts of one sequence's correlation parts.
  std::int32_t addKeys(std::vector<std::u16string> keys);
  std::vector<std::u16string> keys(std::int32_t index) const;  // empty for an unknown index
  std::size_t keyCount() const;

  // How far a source read while it is still being decoded has come; a row is made when needed. The
  // source's record then counts those bytes as searched.
  void setSizeReached(std::int32_t source, std::uint64_t size);
  std::uint64_t sizeReached(std::int32_t source) const;  // 0 for an unknown source

 private:
  mutable std::mutex mutex_;
  std::vector<SourceRecord> sources_;
  std::vector<std::uint64_t> sizeReached_;
  std::vector<std::u16string> texts_;
  std::vector<std::u16string> extraTexts_;
  std::vector<std::vector<std::u16string>> keys_;
};

}  // namespace qv
