#pragma once
// A read buffer that places the bytes of a file offset at the same offset within a memory page. The
// kernel's copy out of the page cache runs several times slower when its destination lies a few bytes past
// its source within a page (the two alias in the processor's store buffer), which an ordinary allocation,
// 16 bytes into its page, gives every read from a page boundary.
//
// A released buffer of up to kKeptBytes is kept for the next reserve(), in this process, of no more than
// it holds: a search of many small files takes one per file, and memory handed back to the system and
// asked for again costs a page fault per page, more than the read it serves.

#include <cstddef>
#include <cstdint>

namespace qv {

class PageMatchedBuffer {
 public:
  static constexpr std::size_t kKeptBytes = 1 << 20;
  static constexpr std::size_t kKeptBuffers = 8;

  PageMatchedBuffer() = default;
  PageMatchedBuffer(PageMatchedBuffer&& other) noexcept;
  PageMatchedBuffer& operator=(PageMatchedBuffer&& other) noexcept;
  PageMatchedBuffer(const PageMatchedBuffer&) = delete;
  PageMatchedBuffer& operator=(const PageMatchedBuffer&) = delete;
  ~PageMatchedBuffer();

  // Room for `capacity` bytes from any file offset; what was held is not kept. Throws std::bad_alloc as
  // new does.
  void reserve(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  // Where the bytes from `fileOffset` on go: `capacity()` bytes of room.
  std::uint8_t* placeFor(std::uint64_t fileOffset) const;

 private:
  void release();

  std::uint8_t* base_ = nullptr;
  std::size_t bytes_ = 0;  // allocated, whole pages
  std::size_t capacity_ = 0;
};

}  // namespace qv
