/*
 * Checks the heap figures of the running process around one large allocation, and the report line
 * built from such figures. The first test reads live counters before, during and after a 64 MiB
 * block and compares only differences and orderings, because exact values depend on whatever else
 * the process has allocated. The second fills the structures by hand, so there the whole text can
 * be compared.
 */
#include "os/statistics/HeapStatistics.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/text/utf/Utf.h"

// g++ says a sanitizer is on with __SANITIZE_*__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARNEK_TEST_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VARNEK_TEST_SANITIZED_HEAP 1
#endif
#endif

namespace qv {
namespace {

TEST(HeapStatistics, ALargeAllocationCountsAsAllocatedAndCommitted) {
#ifdef VARNEK_TEST_SANITIZED_HEAP
  GTEST_SKIP() << "the sanitizer's allocator replaces the C library's heap, whose figures stay 0";
#endif
  const HeapStatistics before = readHeapStatistics();
  constexpr std::size_t kBlock = 64u << 20;
  std::unique_ptr<char[]> block(new char[kBlock]);  // mapped on its own; one page is touched
  block[kBlock - 1] = 1;
  const HeapStatistics during = readHeapStatistics();
  EXPECT_EQ(block[kBlock - 1], 1);
  EXPECT_GE(during.allocated, before.allocated + kBlock);
  EXPECT_GE(during.committed, during.allocated);
  // Freed by hand, because the block would otherwise live until the end of the test and the third
  // reading would still include it.
  block.reset();
  EXPECT_LT(readHeapStatistics().allocated, during.allocated);
}

TEST(HeapStatistics, TheReportLineWritesUnknownFiguresAsNotAvailable) {
  // Figures not assigned below keep their default, which the report must write as n/a and not as
  // 0.
  HeapStatistics heap;
  heap.allocated = 100;
  heap.committed = 200;
  heap.freeBytes = 30;
  heap.freeBlocks = 4;
  ProcessStatistics process;
  process.privateBytes = 5;
  process.workingSet = 6;
  process.handles = 7;
  EXPECT_EQ(
      toUtf8(heapReportLine(3, true, process, heap, 1.5)),
      "heap #3 compacted private=5 ws=6 handles=7 crt.allocated=100 crt.committed=200 crt.reserved=n/a "
      "crt.busyBlocks=n/a crt.free=30 crt.freeBlocks=4 crt.largestFree=n/a crt.uncommitted=n/a heaps=n/a "
      "other.allocated=n/a other.committed=n/a walkMs=1.5");

  // A failed process reading blanks just the three process figures. The heap figures are still
  // written, and the error follows walkMs.
  const std::string failed = toUtf8(heapReportLine(
      1, false, Result<ProcessStatistics>(makeError(ErrorKind::IoError, "GetProcessMemoryInfo")), heap, 0.0));
  EXPECT_TRUE(failed.starts_with("heap #1 as-is private=n/a ws=n/a handles=n/a crt.allocated=100")) << failed;
  EXPECT_NE(failed.find("walkMs=0.0 process: "), std::string::npos) << failed;
}

}  // namespace
}  // namespace qv
