#pragma once
// A read buffer that places the bytes of a file offset at the same offset within a memory page. The
// kernel's copy out of the page cache runs several times slower when its destination lies a few bytes past
// its source within a page (the two alias in the processor's store buffer), which an ordinary allocation,
// 16 bytes into its page, gives every read from a page boundary.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

class PageMatchedBuffer {
 public:
  // Room for `capacity` bytes from any file offset; what was held is not kept. Throws std::bad_alloc as
  // new does.
  void reserve(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  // Where the bytes from `fileOffset` on go: `capacity()` bytes of room.
  std::uint8_t* placeFor(std::uint64_t fileOffset) const;

 private:
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, Free> base_;
  std::size_t capacity_ = 0;
};

}  // namespace qv
