#include "sources/lines/MappedWindow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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
