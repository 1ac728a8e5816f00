/*
 * Builds one trace line from two sources: the totals of glibc's mallinfo2 and a process reading
 * that may have failed. Nothing is measured while the line is written, so the caller's order of
 * calls decides whether the figures are from before or after compactHeap.
 */
#include "os/statistics/HeapStatistics.h"

#include <malloc.h>

#include "core/base/Format.h"

namespace qv {

namespace {

constexpr std::u16string_view kHeapFigureUnknown = u"n/a";

std::u16string heapFigureText(const std::optional<std::uint64_t>& value) {
  return value ? format(u"{}", *value) : std::u16string(kHeapFigureUnknown);
}

}  // namespace

HeapStatistics readHeapStatistics() {
  const struct mallinfo2 info = mallinfo2();
  HeapStatistics heap;
  // Mapped chunks lie outside the arena figures and are added to both sums. With arena 1000, in
  // use 600 and mapped 500, allocated is 1100 and committed 1500; the difference is the 400 free
  // bytes.
  heap.allocated = info.uordblks + info.hblkhd;
  heap.committed = info.arena + info.hblkhd;
  heap.freeBytes = info.fordblks;
  heap.freeBlocks = info.ordblks;
  return heap;
}

void compactHeap() {
  ::malloc_trim(0);
}

std::u16string heapReportLine(std::uint32_t number, bool compacted, const Result<ProcessStatistics>& process,
                              const HeapStatistics& heap, double walkMs) {
  // These three stay empty when the process reading failed, so the heap figures are still
  // reported.
  std::optional<std::uint64_t> privateBytes;
  std::optional<std::uint64_t> workingSet;
  std::optional<std::uint64_t> handles;
  std::u16string problem;
  if (process) {
    privateBytes = process->privateBytes;
    workingSet = process->workingSet;
    handles = process->handles;
  } else {
    // The leading space parts the reason from walkMs, as the format has none there; on success the
    // text is empty and the line ends with the number.
    problem = u" process: " + errorText(process.error());
  }
  return format(
      u"heap #{} {} private={} ws={} handles={} crt.allocated={} crt.committed={} crt.reserved={} "
      u"crt.busyBlocks={} crt.free={} crt.freeBlocks={} crt.largestFree={} crt.uncommitted={} heaps={} "
      u"other.allocated={} other.committed={} walkMs={:.1f}{}",
      number, compacted ? u"compacted" : u"as-is", heapFigureText(privateBytes), heapFigureText(workingSet),
      heapFigureText(handles), heap.allocated, heap.committed, heapFigureText(heap.reserved),
      heapFigureText(heap.busyBlocks), heap.freeBytes, heap.freeBlocks, heapFigureText(heap.largestFree),
      heapFigureText(heap.uncommitted), heapFigureText(heap.heaps), heapFigureText(heap.otherAllocated),
      heapFigureText(heap.otherCommitted), walkMs, problem);
}

}  // namespace qv
