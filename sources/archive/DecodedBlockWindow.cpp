#include "sources/archive/DecodedBlockWindow.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace qv {

namespace {

// Blocks that windows dropped, kept for the next ones of any stream: the first write to each page of a
// fresh block costs a page fault, which costs more than decoding the bytes. Enough for the windows of
// the streams decoded at once, well ahead of their readers.
constexpr std::size_t kMaxSpareDecodedBlocks = 32;

struct SpareDecodedBlocks {
  std::mutex mutex;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
};

SpareDecodedBlocks& spareDecodedBlocks() {
  static SpareDecodedBlocks spares;
  return spares;
}

std::unique_ptr<std::uint8_t[]> takeSpareDecodedBlock() {
  SpareDecodedBlocks& spares = spareDecodedBlocks();
  {
    std::lock_guard lock(spares.mutex);
    if (!spares.blocks.empty()) {
      std::unique_ptr<std::uint8_t[]> block = std::move(spares.blocks.back());
      spares.blocks.pop_back();
      return block;
    }
  }
  // Left uninitialised: the decoder writes every byte that is ever read.
  return std::make_unique_for_overwrite<std::uint8_t[]>(DecodedBlockWindow::kBlockBytes);
}

}  // namespace

DecodedBlockWindow::~DecodedBlockWindow() {
  clear();
}

std::span<std::uint8_t> DecodedBlockWindow::reserve(std::size_t least) {
  least = std::clamp<std::size_t>(least, 1, kBlockBytes);
  if (blocks_.empty() || kBlockBytes - blocks_.back().filled < least) {
    blocks_.push_back(Block{takeSpareDecodedBlock(), 0});
  }
  Block& back = blocks_.back();
  return {back.bytes.get() + back.filled, kBlockBytes - back.filled};
}

void DecodedBlockWindow::commit(std::size_t bytes) {
  blocks_.back().filled += bytes;
  end_ += bytes;
}

std::size_t DecodedBlockWindow::copyOut(std::uint64_t offset, std::uint64_t limit,
                                        std::span<std::uint8_t> out) const {
  limit = std::min(limit, end_);
  if (offset < base_ || offset >= limit) return 0;
  std::size_t copied = 0;
  std::uint64_t blockStart = base_;
  for (const Block& block : blocks_) {
    const std::uint64_t blockEnd = blockStart + block.filled;
    if (offset < blockEnd) {
      const std::uint64_t upTo = std::min(blockEnd, limit);
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(upTo - offset, out.size() - copied));
      std::memcpy(out.data() + copied, block.bytes.get() + (offset - blockStart), count);
      copied += count;
      offset += count;
      if (copied == out.size() || offset >= limit) break;
    }
    blockStart = blockEnd;
  }
  return copied;
}

void DecodedBlockWindow::dropBefore(std::uint64_t offset) {
  while (blocks_.size() > 1 && base_ + blocks_.front().filled <= offset) {
    base_ += blocks_.front().filled;
    recycle(std::move(blocks_.front().bytes));
    blocks_.pop_front();
  }
}

void DecodedBlockWindow::clear() {
  for (Block& block : blocks_) recycle(std::move(block.bytes));
  blocks_.clear();
  base_ = 0;
  end_ = 0;
}

void DecodedBlockWindow::recycle(std::unique_ptr<std::uint8_t[]> bytes) {
  SpareDecodedBlocks& spares = spareDecodedBlocks();
  std::lock_guard lock(spares.mutex);
  if (spares.blocks.size() < kMaxSpareDecodedBlocks) spares.blocks.push_back(std::move(bytes));
}

}  // namespace qv
