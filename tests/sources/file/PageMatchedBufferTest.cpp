#include "sources/file/PageMatchedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace qv {
namespace {

// The bytes of an offset sit at its place within a page, with the whole capacity of room from there
// (the sanitizer build catches a write past the allocation).
TEST(PageMatchedBufferTest, PlacesAnOffsetAtItsPlaceInAPageWithRoomForTheCapacity) {
  PageMatchedBuffer buffer;
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{4096}, std::size_t{262'153}}) {
    buffer.reserve(capacity);
    EXPECT_EQ(buffer.capacity(), capacity);
    for (const std::uint64_t offset :
         {std::uint64_t{0}, std::uint64_t{16}, std::uint64_t{4095}, std::uint64_t{4096},
          std::uint64_t{262'153}, std::uint64_t{5'000'000'017}}) {
      std::uint8_t* place = buffer.placeFor(offset);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(place) % 4096, offset % 4096) << offset;
      std::memset(place, 0x5a, capacity);
      EXPECT_EQ(place[capacity - 1], 0x5a);
    }
  }
}

}  // namespace
}  // namespace qv
