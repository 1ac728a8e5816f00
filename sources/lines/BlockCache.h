#pragma once
// A few fixed-size blocks of a byte source kept in memory; a block the file has grown into is read on. A
// slot's buffer holds what its block has, up to the block size.

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/Result.h"
#include "sources/file/ByteSource.h"
#include "sources/file/PageMatchedBuffer.h"

namespace qv {

class BlockCache {
 public:
  struct Statistics {
    std::uint64_t useTick = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t refreshes = 0;
    std::uint64_t evictions = 0;
    std::uint64_t reads = 0;
    std::uint64_t bytesRead = 0;
  };

  // `source` is borrowed and must outlive the reader. The block size is raised to at least 16 and made
  // even; there are at least 2 slots.
  BlockCache(ByteSource* source, std::uint64_t blockSize, std::uint64_t slotCount);

  // The bytes of block `index` below `limit`; empty when the block starts at or after the limit. The
  // view stays valid until the next call on the reader.
  Result<std::span<const std::uint8_t>> block(std::uint64_t index, std::uint64_t limit);
  // Copies from `offset` up to the smaller of the buffer's end and `limit`; gives the count.
  Result<std::uint64_t> read(std::uint64_t offset, std::span<std::uint8_t> buffer, std::uint64_t limit);

  void invalidate();
  void releaseBuffers();

  std::uint64_t blockSize() const { return blockSize_; }
  ByteSource* source() const { return source_; }
  std::uint64_t maxSlots() const { return slots_.size(); }
  // Bytes of block buffers held now (released buffers not counted).
  std::uint64_t heldBytes() const;
  const Statistics& statistics() const { return stats_; }

 private:
  struct Slot {
    std::uint64_t blockIndex = 0;
    std::uint64_t length = 0;
    std::uint64_t lastUse = 0;
    bool valid = false;
    // Each block's bytes at their file offsets' places in a page (see PageMatchedBuffer).
    PageMatchedBuffer buffer;
    std::uint8_t* data = nullptr;
  };

  // Reads the block from its start into the slot, whose room grows to hold at least `wanted` bytes.
  Status load(Slot& slot, std::uint64_t index, std::uint64_t wanted);
  std::uint64_t roomFor(const Slot& slot, std::uint64_t wanted) const;
  Status readOn(Slot& slot);
  Slot& slotForMiss();

  ByteSource* source_;
  std::uint64_t blockSize_;
  std::vector<Slot> slots_;
  // The slot the last call gave: a line scan asks for the same block several times a line.
  std::size_t recent_ = 0;
  Statistics stats_;
};

}  // namespace qv
