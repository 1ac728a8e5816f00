#include "sources/file/PageMatchedBuffer.h"

#include <cstdlib>
#include <new>

namespace qv {

namespace {

constexpr std::size_t kPageBytes = 4096;

}  // namespace

void PageMatchedBuffer::Free::operator()(std::uint8_t* p) const {
  std::free(p);
}

void PageMatchedBuffer::reserve(std::size_t capacity) {
  base_.reset();
  capacity_ = 0;
  // A page more than asked, for the offset within the first page; aligned_alloc wants whole pages.
  const std::size_t bytes = (capacity + 2 * kPageBytes - 1) / kPageBytes * kPageBytes;
  base_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPageBytes, bytes)));
  if (!base_) throw std::bad_alloc();
  capacity_ = capacity;
}

std::uint8_t* PageMatchedBuffer::placeFor(std::uint64_t fileOffset) const {
  return base_.get() + fileOffset % kPageBytes;
}

}  // namespace qv
