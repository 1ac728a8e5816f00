#pragma once
// The C library's heap as the diagnostic heap report sees it, and its trace line. glibc's allocator
// keeps all its arenas in one set of figures and does not say how many blocks are busy, how large its
// largest free block is or how many separate heaps there are: those fields stay empty and the line
// writes "n/a" for them rather than a figure that would mean something else.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/Result.h"
#include "os/statistics/ProcessStatistics.h"

namespace qv {

struct HeapStatistics {
  std::uint64_t allocated = 0;  // bytes in use, mapped chunks included
  std::uint64_t committed = 0;  // bytes taken from the system: the arenas and the mapped chunks
  std::optional<std::uint64_t> reserved;
  std::optional<std::uint64_t> busyBlocks;
  std::uint64_t freeBytes = 0;
  std::uint64_t freeBlocks = 0;
  std::optional<std::uint64_t> largestFree;
  std::optional<std::uint64_t> uncommitted;
  std::optional<std::uint64_t> heaps;
  std::optional<std::uint64_t> otherAllocated;
  std::optional<std::uint64_t> otherCommitted;
};

HeapStatistics readHeapStatistics();

// Gives the free memory at the top of the heap and in whole free pages back to the system.
void compactHeap();

// "heap #{n} compacted|as-is private=… ws=… handles=… crt.…=… walkMs=…"; process figures that could not
// be read are "n/a", and the reason follows the line.
std::u16string heapReportLine(std::uint32_t number, bool compacted, const Result<ProcessStatistics>& process,
                              const HeapStatistics& heap, double walkMs);

}  // namespace qv
