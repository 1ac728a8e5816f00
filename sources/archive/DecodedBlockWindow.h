#pragma once
// The decoded bytes a stream keeps: a run of fixed blocks that the decoder fills at the back and readers
// copy from, dropped whole from the front, so that no byte is ever moved to make room. It takes no lock:
// its owner's lock guards it. The one place handed out for filling may be written outside that lock, as
// nothing reads or drops it until it is committed.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

namespace qv {

class DecodedBlockWindow {
 public:
  static constexpr std::size_t kBlockBytes = 1'048'576;

  DecodedBlockWindow() = default;
  ~DecodedBlockWindow();
  DecodedBlockWindow(const DecodedBlockWindow&) = delete;
  DecodedBlockWindow& operator=(const DecodedBlockWindow&) = delete;

  // The room the last block has left when that is at least `least` bytes (at most kBlockBytes), else a
  // new block's; stays valid until `commit`.
  std::span<std::uint8_t> reserve(std::size_t least);
  // The room last reserved now holds `bytes` decoded bytes.
  void commit(std::size_t bytes);

  std::uint64_t base() const { return base_; }
  std::uint64_t end() const { return end_; }
  // Copies the bytes of [offset, min(limit, end)) that fit into `out`; gives how many.
  std::size_t copyOut(std::uint64_t offset, std::uint64_t limit, std::span<std::uint8_t> out) const;
  // Drops the blocks that end at or before `offset`; the last block always stays.
  void dropBefore(std::uint64_t offset);
  // Empties the window, which then starts at offset 0 again.
  void clear();

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t filled = 0;
  };

  // Hands a dropped block on to the next window that needs one.
  static void recycle(std::unique_ptr<std::uint8_t[]> bytes);

  std::deque<Block> blocks_;
  std::uint64_t base_ = 0;
  std::uint64_t end_ = 0;
};

}  // namespace qv
