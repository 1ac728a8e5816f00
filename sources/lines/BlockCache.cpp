#include "sources/lines/BlockCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

constexpr std::uint64_t kMinBlockSize = 16;
constexpr std::uint64_t kMinSlots = 2;
constexpr std::size_t kBufferAlignment = 4096;

std::uint64_t normalBlockSize(std::uint64_t asked) {
  const std::uint64_t size = std::max(asked, kMinBlockSize);
  return size + (size & 1);
}

}  // namespace

void BlockCache::FreeAligned::operator()(std::uint8_t* p) const {
  std::free(p);
}

BlockCache::BlockCache(ByteSource* source, std::uint64_t blockSize, std::uint64_t slotCount)
    : source_(source), blockSize_(normalBlockSize(blockSize)), slots_(std::max(slotCount, kMinSlots)) {}

Status BlockCache::load(Slot& slot, std::uint64_t index) {
  if (!source_) return makeError(ErrorKind::Internal, "BlockCache: no source");
  if (!slot.data) {
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::uint64_t bytes = (blockSize_ + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
    slot.data.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kBufferAlignment, bytes)));
    if (!slot.data) return makeError(ErrorKind::Internal, "BlockCache: out of memory");
  }
  slot.valid = false;
  auto n = source_->readAt(index * blockSize_, {slot.data.get(), blockSize_});
  if (!n) return n.error();
  ++stats_.reads;
  stats_.bytesRead += *n;
  slot.blockIndex = index;
  slot.length = *n;
  slot.valid = true;
  return ok();
}

Status BlockCache::readOn(Slot& slot) {
  if (!source_) return makeError(ErrorKind::Internal, "BlockCache: no source");
  const std::uint64_t from = slot.blockIndex * blockSize_ + slot.length;
  auto n = source_->readAt(from, {slot.data.get() + slot.length, blockSize_ - slot.length});
  if (!n) return n.error();
  ++stats_.reads;
  stats_.bytesRead += *n;
  slot.length += *n;
  return ok();
}

BlockCache::Slot& BlockCache::slotForMiss() {
  for (Slot& slot : slots_) {
    if (!slot.valid) return slot;
  }
  ++stats_.evictions;
  return *std::min_element(slots_.begin(), slots_.end(),
                           [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
}

Result<std::span<const std::uint8_t>> BlockCache::block(std::uint64_t index, std::uint64_t limit) {
  const std::uint64_t start = index * blockSize_;
  if (start >= limit) return std::span<const std::uint8_t>();
  const std::uint64_t wanted = std::min(limit - start, blockSize_);

  auto found = std::find_if(slots_.begin(), slots_.end(),
                            [index](const Slot& s) { return s.valid && s.blockIndex == index; });
  Slot* slot = nullptr;
  if (found != slots_.end()) {
    slot = &*found;
    if (slot->length >= wanted) {
      ++stats_.hits;
    } else {
      ++stats_.refreshes;
      const Status status = slot->length == 0 || !slot->data ? load(*slot, index) : readOn(*slot);
      if (!status) return status.error();
    }
  } else {
    ++stats_.misses;
    slot = &slotForMiss();
    if (const Status status = load(*slot, index); !status) return status.error();
  }
  if (slot->length < wanted) return makeError(ErrorKind::FileChanged, "BlockCache: short read (file shrank)");
  slot->lastUse = ++stats_.useTick;
  return std::span<const std::uint8_t>(slot->data.get(), wanted);
}

Result<std::uint64_t> BlockCache::read(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                       std::uint64_t limit) {
  const std::uint64_t end = std::min(offset + buffer.size(), limit);
  std::uint64_t copied = 0;
  for (std::uint64_t position = offset; position < end;) {
    auto view = block(position / blockSize_, limit);
    if (!view) return view.error();
    const std::uint64_t inBlock = position % blockSize_;
    if (view->size() <= inBlock) break;
    const std::uint64_t n = std::min<std::uint64_t>(view->size() - inBlock, end - position);
    std::memcpy(buffer.data() + copied, view->data() + inBlock, n);
    copied += n;
    position += n;
  }
  return copied;
}

void BlockCache::invalidate() {
  for (Slot& slot : slots_) slot.valid = false;
}

std::uint64_t BlockCache::heldBytes() const {
  std::uint64_t held = 0;
  for (const Slot& slot : slots_) held += slot.data ? blockSize_ : 0;
  return held;
}

void BlockCache::releaseBuffers() {
  for (Slot& slot : slots_) {
    slot.valid = false;
    slot.data.reset();
  }
}

}  // namespace qv
