#include "sources/lines/MappedWindow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr std::uint64_t kFileBytes = 3 << 20;

// Bytes that are never zero, so a page read as zeros shows.
std::string patterned(std::uint64_t size) {
  std::string bytes(size, '\0');
  for (std::uint64_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

struct OpenFile {
  explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~OpenFile() { ::close(fd); }
  int fd;
};

// A window reads what the file holds; when the file is cut short under it, the pages past the cut read
// as zeros and the window says it is damaged, where a plain map would end the process with SIGBUS.
TEST(MappedWindowTest, AFileCutShortUnderTheWindowReadsZerosPastTheCutAndIsDamaged) {
  test::TempFolder folder;
  const std::string content = patterned(kFileBytes);
  const std::string path = folder.write("cut.log", content);
  OpenFile file(path);
  ASSERT_GE(file.fd, 0);
  constexpr std::uint64_t kOffset = 5000;  // inside a page: the window starts at its byte, not the page's
  constexpr std::uint64_t kLength = (2 << 20) + 123;

  auto intact = MappedWindow::mapResident(file.fd, kOffset, kLength);
  ASSERT_TRUE(intact) << "a file just written is in the page cache";
  ASSERT_EQ(intact->size(), kLength);
  EXPECT_EQ(std::memcmp(intact->data(), content.data() + kOffset, kLength), 0);
  EXPECT_FALSE(intact->damaged());

  auto window = MappedWindow::mapResident(file.fd, kOffset, kLength);
  ASSERT_TRUE(window);
  constexpr std::uint64_t kCut = 1 << 20;
  ASSERT_EQ(::truncate(path.c_str(), kCut), 0);
  const std::string seen(reinterpret_cast<const char*>(window->data()), kLength);
  EXPECT_TRUE(window->damaged());
  EXPECT_EQ(seen.substr(0, kCut - kOffset), content.substr(kOffset, kCut - kOffset));
  EXPECT_EQ(seen.find_first_not_of('\0', kCut - kOffset), std::string::npos);
}

// Whether the page of `fd` at `page` is in the page cache, seen through a map of its own.
bool pageResident(int fd, std::uint64_t page) {
  const auto bytes = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(page * bytes));
  if (map == MAP_FAILED) return true;
  unsigned char resident = 1;
  ::mincore(map, bytes, &resident);
  ::munmap(map, bytes);
  return (resident & 1) != 0;
}

// A window is mapped only over pages the page cache holds: a file read from storage by the faults of a
// map, page by page, costs more than read()'s readahead. Where the kernel counts a range's cached pages
// (cachestat), one page missing anywhere is enough to refuse the window.
TEST(MappedWindowTest, AWindowOverPagesOutOfThePageCacheIsNotMapped) {
  test::TempFolder folder;
  const std::string path = folder.write("cold.log", patterned(kFileBytes));
  OpenFile file(path);
  ASSERT_GE(file.fd, 0);
  ASSERT_EQ(::fdatasync(file.fd), 0);  // dirty pages cannot be dropped
  const auto pageBytes = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::uint64_t kMissing = 5;  // between the pages a sampling would ask
  // Dropped whole, then read back page by page without readahead but for one: single pages, as a large
  // folio is dropped only whole.
  ASSERT_EQ(::posix_fadvise(file.fd, 0, 0, POSIX_FADV_DONTNEED), 0);
  ASSERT_EQ(::posix_fadvise(file.fd, 0, 0, POSIX_FADV_RANDOM), 0);
  std::string page(pageBytes, '\0');
  for (std::uint64_t at = 0; at < kFileBytes / pageBytes; ++at) {
    if (at == kMissing) continue;
    ASSERT_EQ(::pread(file.fd, page.data(), pageBytes, static_cast<off_t>(at * pageBytes)),
              static_cast<ssize_t>(pageBytes));
  }
  if (pageResident(file.fd, kMissing) || !pageResident(file.fd, kMissing + 1))
    GTEST_SKIP() << "this file system does not drop and read back single pages";
  // Whether the kernel counts the file's cached pages (cachestat, the same number on every architecture):
  // where it does not, a window is sampled, and the sampling misses the one page by design.
  constexpr long kCachestat = 451;
  std::uint64_t range[2] = {0, kFileBytes};
  std::uint64_t counts[5] = {};  // cached, dirty, writeback, evicted, recently evicted
  if (::syscall(kCachestat, file.fd, range, counts, 0) == 0) {
    EXPECT_FALSE(MappedWindow::mapResident(file.fd, 0, kFileBytes)) << "one page is not cached";
    EXPECT_TRUE(MappedWindow::mapResident(file.fd, (kMissing + 1) * pageBytes, 1 << 20));
  }
  ASSERT_EQ(::posix_fadvise(file.fd, 0, 0, POSIX_FADV_DONTNEED), 0);
  EXPECT_FALSE(MappedWindow::mapResident(file.fd, 0, kFileBytes)) << "no page is cached";
}

// The handler catches only faults in its windows: any other bus error ends the process as before.
TEST(MappedWindowTest, ABusErrorOutsideEveryWindowStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempFolder folder;
  const std::string path = folder.write("other.log", patterned(1 << 16));
  OpenFile file(path);
  ASSERT_TRUE(MappedWindow::mapResident(file.fd, 0, 1 << 16));  // the handler is in place
  void* plain = ::mmap(nullptr, 1 << 16, PROT_READ, MAP_SHARED, file.fd, 0);
  ASSERT_NE(plain, MAP_FAILED);
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  const auto* bytes = static_cast<const volatile char*>(plain);
  EXPECT_DEATH(std::printf("%d", bytes[100]), "");
  ::munmap(plain, 1 << 16);
}

}  // namespace
}  // namespace qv
