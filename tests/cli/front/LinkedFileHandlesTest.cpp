#include "cli/front/LinkedFileHandles.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdint>
#include <string>

#include "support/files/TempFolder.h"

namespace {

constexpr std::string_view kBytes = "0123456789";

// A handle of `path`, named as the library names it.
libbfio_handle_t* namedHandle(const std::string& path) {
  libbfio_handle_t* handle = nullptr;
  EXPECT_EQ(libbfio_file_initialize(&handle, nullptr), 1);
  EXPECT_EQ(libbfio_file_set_name(handle, path.c_str(), path.size(), nullptr), 1);
  return handle;
}

std::string readSome(libbfio_handle_t* handle, std::size_t count) {
  std::string bytes(count, '\0');
  const std::int64_t got =
      libbfio_handle_read_buffer(handle, reinterpret_cast<std::uint8_t*>(bytes.data()), count, nullptr);
  if (got < 0) return "failed";
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// Reads and seeks move one offset as the library expects of a file: reads stop short only at the end,
// and a seek before the start is refused without moving it.
TEST(LinkedFileHandles, ReadsAndSeeksLikeAFile) {
  const qv::test::TempFolder folder;
  libbfio_handle_t* handle = namedHandle(folder.write("log.evtx", kBytes));
  EXPECT_EQ(libbfio_handle_is_open(handle, nullptr), 0);
  EXPECT_EQ(readSome(handle, 2), "failed");  // not open, and not opened on demand
  ASSERT_EQ(libbfio_handle_open(handle, kLinkedFileReadAccess, nullptr), 1);
  EXPECT_EQ(libbfio_handle_is_open(handle, nullptr), 1);
  std::uint64_t size = 0;
  EXPECT_EQ(libbfio_handle_get_size(handle, &size, nullptr), 1);
  EXPECT_EQ(size, kBytes.size());

  EXPECT_EQ(readSome(handle, 4), "0123");
  EXPECT_EQ(readSome(handle, 3), "456");
  const struct {
    std::int64_t offset;
    int whence;
    std::int64_t at;
    std::string next;  // the two bytes a read there gives
  } seeks[] = {{8, SEEK_SET, 8, "89"}, {-5, SEEK_CUR, 5, "56"}, {-1, SEEK_END, 9, "9"},
               {20, SEEK_SET, 20, ""}, {-1, SEEK_SET, -1, ""},  {-30, SEEK_END, -1, ""},
               {0, 7, -1, ""}};
  for (const auto& seek : seeks) {
    const std::int64_t before = libbfio_handle_seek_offset(handle, 0, SEEK_CUR, nullptr);
    EXPECT_EQ(libbfio_handle_seek_offset(handle, seek.offset, seek.whence, nullptr), seek.at) << seek.offset;
    if (seek.at < 0) {
      EXPECT_EQ(libbfio_handle_seek_offset(handle, 0, SEEK_CUR, nullptr), before) << seek.offset;
      continue;
    }
    EXPECT_EQ(readSome(handle, 2), seek.next) << seek.offset;
  }

  EXPECT_EQ(libbfio_handle_close(handle, nullptr), 0);
  EXPECT_EQ(libbfio_handle_is_open(handle, nullptr), 0);
  EXPECT_EQ(readSome(handle, 1), "failed");
  EXPECT_EQ(libbfio_handle_free(&handle, nullptr), 1);
  EXPECT_EQ(handle, nullptr);
}

// A clone reads the same file from its own start; one opened on demand opens at its first use.
TEST(LinkedFileHandles, ClonesAndOpensOnDemand) {
  const qv::test::TempFolder folder;
  libbfio_handle_t* source = namedHandle(folder.write("log.evtx", kBytes));
  ASSERT_EQ(libbfio_handle_open(source, kLinkedFileReadAccess, nullptr), 1);
  EXPECT_EQ(readSome(source, 3), "012");
  libbfio_handle_t* clone = nullptr;
  ASSERT_EQ(libbfio_handle_clone(&clone, source, nullptr), 1);
  EXPECT_EQ(libbfio_handle_is_open(clone, nullptr), 1);
  EXPECT_EQ(readSome(clone, 2), "01");
  EXPECT_EQ(readSome(source, 2), "34");
  EXPECT_EQ(libbfio_handle_free(&source, nullptr), 1);
  EXPECT_EQ(readSome(clone, 2), "23");  // its own file, open after the source is gone

  libbfio_handle_t* closed = nullptr;
  ASSERT_EQ(libbfio_handle_clone(&closed, clone, nullptr), 1);
  ASSERT_EQ(libbfio_handle_close(closed, nullptr), 0);
  ASSERT_EQ(libbfio_handle_set_open_on_demand(closed, 1, nullptr), 1);
  EXPECT_EQ(readSome(closed, 4), "0123");
  EXPECT_EQ(libbfio_handle_is_open(closed, nullptr), 1);
  EXPECT_EQ(libbfio_handle_free(&clone, nullptr), 1);
  EXPECT_EQ(libbfio_handle_free(&closed, nullptr), 1);
}

// Only reading is offered, a handle is named once made, and a file that is not there does not open.
TEST(LinkedFileHandles, RefusesWhatTheFrontNeverAsks) {
  const qv::test::TempFolder folder;
  const std::string path = folder.write("log.evtx", kBytes);
  libbfio_handle_t* handle = namedHandle(path);
  EXPECT_EQ(libbfio_handle_open(handle, kLinkedFileReadAccess | 0x02, nullptr), -1);
  EXPECT_EQ(libbfio_handle_is_open(handle, nullptr), 0);
  EXPECT_EQ(libbfio_file_initialize(&handle, nullptr), -1);  // already made
  EXPECT_EQ(libbfio_file_set_name(handle, "", 0, nullptr), -1);
  EXPECT_EQ(libbfio_handle_free(&handle, nullptr), 1);

  libbfio_handle_t* missing = namedHandle(folder.path("missing.evtx"));
  EXPECT_EQ(libbfio_handle_open(missing, kLinkedFileReadAccess, nullptr), -1);
  std::uint64_t size = 0;
  EXPECT_EQ(libbfio_handle_get_size(missing, &size, nullptr), -1);
  EXPECT_EQ(libbfio_handle_free(&missing, nullptr), 1);
}

}  // namespace
