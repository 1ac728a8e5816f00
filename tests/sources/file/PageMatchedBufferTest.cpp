#include "sources/file/PageMatchedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

// A released buffer serves the next reserve() it fits (a search of many small files would otherwise fault
// its memory in again for every file), and a move hands the buffer on whole.
TEST(PageMatchedBufferTest, AReleasedBufferServesTheNextReserveAndAMoveHandsItOn) {
  constexpr std::size_t kOddCapacity = 777'777;  // a size no other test asks for
  // Tests run before this one in the process may have left the store of released blocks full, and then
  // the first buffer would be freed on release: buffers held through the test take every kept block.
  std::vector<PageMatchedBuffer> holders(PageMatchedBuffer::kKeptBuffers);
  for (PageMatchedBuffer& holder : holders) holder.reserve(1);
  std::uint8_t* first = nullptr;
  {
    PageMatchedBuffer buffer;
    buffer.reserve(kOddCapacity);
    first = buffer.placeFor(0);
    std::memset(first, 0x11, kOddCapacity);
  }
  PageMatchedBuffer again;
  again.reserve(kOddCapacity);
  EXPECT_EQ(again.placeFor(0), first);
  EXPECT_EQ(again.capacity(), kOddCapacity);

  PageMatchedBuffer moved(std::move(again));
  EXPECT_EQ(moved.placeFor(0), first);
  EXPECT_EQ(moved.capacity(), kOddCapacity);
  EXPECT_EQ(again.capacity(), 0u);  // NOLINT(bugprone-use-after-move): left empty on purpose
  PageMatchedBuffer assigned;
  assigned.reserve(16);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.placeFor(4097), first + 1);
  std::memset(assigned.placeFor(4097), 0x22, kOddCapacity);
}

}  // namespace
}  // namespace qv
