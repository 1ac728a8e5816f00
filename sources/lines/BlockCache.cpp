/*
 * Serves byte ranges of a source from a few slots, each holding the start or the whole of one
 * fixed-size block. block finds or loads a slot and lends a view into its buffer, and read copies
 * across blocks on top of it. The caller's limit says how many bytes of the source should exist,
 * so a held block that is too short for a grown limit is extended, and one still short after
 * reading is reported as a changed file.
 */
#include "sources/lines/BlockCache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qv {

namespace {

constexpr std::uint64_t kMinBlockSize = 16;
constexpr std::uint64_t kMinSlots = 2;
constexpr std::uint64_t kMinRoom = 65'536;

// Raises the size to at least 16 and to an even number: 0 becomes 16 and 17 becomes 18.
std::uint64_t normalBlockSize(std::uint64_t asked) {
  const std::uint64_t size = std::max(asked, kMinBlockSize);
  return size + (size & 1);
}

}  // namespace

BlockCache::BlockCache(ByteSource* source, std::uint64_t blockSize, std::uint64_t slotCount)
    : source_(source), blockSize_(normalBlockSize(blockSize)), slots_(std::max(slotCount, kMinSlots)) {}

std::uint64_t BlockCache::roomFor(const Slot& slot, std::uint64_t wanted) const {
  // A block of a small or short file gets no more room than it needs: the buffer of a whole block is a
  // fresh mapping whose pages each fault in, which costs more than reading a 100 KiB file. Growth doubles.
  const std::uint64_t rounded = (wanted + kMinRoom - 1) / kMinRoom * kMinRoom;
  // With large blocks, 100,000 wanted bytes get 131,072 of room in an empty slot. wanted is at
  // most blockSize_, so the cap never leaves too little.
  return std::min(blockSize_, std::max(rounded, 2 * slot.buffer.capacity()));
}

Status BlockCache::load(Slot& slot, std::uint64_t index, std::uint64_t wanted) {
  // Cleared before anything can fail, so after an error the slot is not taken for a valid block.
  if (!source_) return makeError(ErrorKind::Internal, "BlockReader: no source");
  // Growing the room drops what the slot held.
  slot.valid = false;
  if (slot.buffer.capacity() < wanted) {
    try {
      slot.buffer.reserve(roomFor(slot, wanted));
    } catch (const std::bad_alloc&) {
      return makeError(ErrorKind::Internal, "BlockReader: out of memory");
    }
  }
  slot.data = slot.buffer.placeFor(index * blockSize_);
  // Asks for all the room, not just wanted; the extra bytes can serve a later call with a higher
  // limit.
  auto n = source_->readAt(index * blockSize_, {slot.data, slot.buffer.capacity()});
  if (!n) return n.error();
  ++stats_.reads;
  stats_.bytesRead += *n;
  slot.blockIndex = index;
  slot.length = *n;
  slot.valid = true;
  return ok();
}

// Appends behind the bytes already held, which stay as they were. The caller makes sure the slot
// has data and room for them.
Status BlockCache::readOn(Slot& slot) {
  if (!source_) return makeError(ErrorKind::Internal, "BlockReader: no source");
  const std::uint64_t from = slot.blockIndex * blockSize_ + slot.length;
  auto n = source_->readAt(from, {slot.data + slot.length, slot.buffer.capacity() - slot.length});
  if (!n) return n.error();
  ++stats_.reads;
  stats_.bytesRead += *n;
  slot.length += *n;
  return ok();
}

BlockCache::Slot& BlockCache::slotForMiss() {
  // A free slot is used first, so an eviction is counted only when every slot holds a block.
  for (Slot& slot : slots_) {
    if (!slot.valid) return slot;
  }
  ++stats_.evictions;
  return *std::min_element(slots_.begin(), slots_.end(),
                           [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
}

// The view points into a slot, so later calls that reload or reuse that slot end its use. A start
// at or past the limit gives an empty view without reading.
Result<std::span<const std::uint8_t>> BlockCache::block(std::uint64_t index, std::uint64_t limit) {
  const std::uint64_t start = index * blockSize_;
  if (start >= limit) return std::span<const std::uint8_t>();
  const std::uint64_t wanted = std::min(limit - start, blockSize_);

  // Tries the slot used last before searching, which suits repeated access to one block.
  Slot* slot = &slots_[recent_];
  if (!slot->valid || slot->blockIndex != index) {
    auto found = std::find_if(slots_.begin(), slots_.end(),
                              [index](const Slot& s) { return s.valid && s.blockIndex == index; });
    slot = found != slots_.end() ? &*found : nullptr;
  }
  if (slot != nullptr) {
    if (slot->length >= wanted) {
      ++stats_.hits;
    } else {
      ++stats_.refreshes;
      // Reading on needs earlier bytes to follow and room for the rest; otherwise the block is
      // read again from its start.
      const bool reload = slot->length == 0 || !slot->data || slot->buffer.capacity() < wanted;
      const Status status = reload ? load(*slot, index, wanted) : readOn(*slot);
      if (!status) return status.error();
    }
  } else {
    ++stats_.misses;
    slot = &slotForMiss();
    if (const Status status = load(*slot, index, wanted); !status) return status.error();
  }
  // The slot stays valid with its short length, so the next call for it tries the source again
  // instead of counting a hit.
  if (slot->length < wanted)
    return makeError(ErrorKind::FileChanged, "BlockReader: short read (file shrank)");
  slot->lastUse = ++stats_.useTick;
  recent_ = static_cast<std::size_t>(slot - slots_.data());
  return std::span<const std::uint8_t>(slot->data, wanted);
}

// Returns fewer bytes than the buffer holds when the limit comes first, and 0 from an offset at or
// past it. An error may leave the buffer partly written.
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

// Forgets the contents but keeps the buffers, so later loads can reuse their room.
void BlockCache::invalidate() {
  for (Slot& slot : slots_) slot.valid = false;
}

std::uint64_t BlockCache::heldBytes() const {
  std::uint64_t held = 0;
  for (const Slot& slot : slots_) held += slot.buffer.capacity();
  return held;
}

// Gives up the memory too. Views lent earlier must not be used afterwards, and the next load has
// to reserve room again.
void BlockCache::releaseBuffers() {
  for (Slot& slot : slots_) {
    slot.valid = false;
    slot.buffer = PageMatchedBuffer{};
    slot.data = nullptr;
  }
}

}  // namespace qv
