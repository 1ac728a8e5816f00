#include "sources/file/PageMatchedBuffer.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace qv {

namespace {

constexpr std::size_t kPageBytes = 4096;

struct KeptBlock {
  std::uint8_t* base = nullptr;
  std::size_t bytes = 0;
};

// The released blocks waiting for a reserve(). Never destroyed: a thread's own buffer may be released
// after the statics of the process are gone.
struct KeptBlocks {
  std::mutex mutex;
  KeptBlock blocks[PageMatchedBuffer::kKeptBuffers];
  std::size_t count = 0;
};

KeptBlocks& keptBlocks() {
  static KeptBlocks* const kept = new KeptBlocks;
  return *kept;
}

// The smallest kept block of at least `bytes`, taken out of the store; none when no block is that large.
KeptBlock takeKept(std::size_t bytes) {
  KeptBlocks& kept = keptBlocks();
  std::lock_guard lock(kept.mutex);
  std::size_t best = kept.count;
  for (std::size_t i = 0; i < kept.count; ++i) {
    if (kept.blocks[i].bytes >= bytes &&
        (best == kept.count || kept.blocks[i].bytes < kept.blocks[best].bytes))
      best = i;
  }
  if (best == kept.count) return {};
  const KeptBlock taken = kept.blocks[best];
  kept.blocks[best] = kept.blocks[--kept.count];
  ASAN_UNPOISON_MEMORY_REGION(taken.base, taken.bytes);
  return taken;
}

// Keeps the block for a later reserve(), or frees it when it is too large or the store is full.
void keepOrFree(KeptBlock block) {
  if (block.bytes <= PageMatchedBuffer::kKeptBytes) {
    KeptBlocks& kept = keptBlocks();
    std::lock_guard lock(kept.mutex);
    if (kept.count < PageMatchedBuffer::kKeptBuffers) {
      // A sanitizer build still catches a use of the buffer after its release.
      ASAN_POISON_MEMORY_REGION(block.base, block.bytes);
      kept.blocks[kept.count++] = block;
      return;
    }
  }
  std::free(block.base);
}

}  // namespace

PageMatchedBuffer::PageMatchedBuffer(PageMatchedBuffer&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PageMatchedBuffer& PageMatchedBuffer::operator=(PageMatchedBuffer&& other) noexcept {
  if (this != &other) {
    release();
    base_ = std::exchange(other.base_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

PageMatchedBuffer::~PageMatchedBuffer() {
  release();
}

void PageMatchedBuffer::release() {
  if (base_ != nullptr) keepOrFree({base_, bytes_});
  base_ = nullptr;
  bytes_ = 0;
  capacity_ = 0;
}

void PageMatchedBuffer::reserve(std::size_t capacity) {
  release();
  // A page more than asked, for the offset within the first page; aligned_alloc wants whole pages.
  const std::size_t bytes = (capacity + 2 * kPageBytes - 1) / kPageBytes * kPageBytes;
  KeptBlock block = takeKept(bytes);
  // Beyond what a fresh allocation would hold, a kept block larger than asked is out of bounds.
  if (block.base != nullptr) ASAN_POISON_MEMORY_REGION(block.base + bytes, block.bytes - bytes);
  if (block.base == nullptr) {
    block.base = static_cast<std::uint8_t*>(std::aligned_alloc(kPageBytes, bytes));
    if (block.base == nullptr) throw std::bad_alloc();
    block.bytes = bytes;
  }
  base_ = block.base;
  bytes_ = block.bytes;
  capacity_ = capacity;
}

std::uint8_t* PageMatchedBuffer::placeFor(std::uint64_t fileOffset) const {
  return base_ + fileOffset % kPageBytes;
}

}  // namespace qv
