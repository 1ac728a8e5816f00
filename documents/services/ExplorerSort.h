#pragma once
// The comparators by which the Explorer panel stable-sorts its file list by size or by modified time;
// rows with equal keys keep their name order.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ExplorerRow {
  std::u16string name;
  std::uint64_t size = 0;
  std::int64_t modifiedTime = 0;  // 100-ns ticks, UTC
};

struct ExplorerFileList {
  std::vector<ExplorerRow> rows;
  bool ascending = true;
};

// Sizes compare as unsigned numbers, times as signed ones.
bool explorerSizeBefore(const ExplorerFileList& list, std::uint32_t a, std::uint32_t b);
bool explorerTimeBefore(const ExplorerFileList& list, std::uint32_t a, std::uint32_t b);

}  // namespace qv
