#pragma once
// A raw DEFLATE (RFC 1951) encoder of fixed memory: greedy matching over a 64 KiB window, each block
// written as dynamic Huffman codes or stored, whichever is estimated smaller. Fed piece by piece, it
// appends whole output bytes to the caller's vector as soon as they exist.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv {

class DeflateEncoder {
 public:
  DeflateEncoder();
  DeflateEncoder(const DeflateEncoder&) = delete;
  DeflateEncoder& operator=(const DeflateEncoder&) = delete;

  // Back to a new encoder's state, keeping the memory: one encoder serves member after member.
  void reset();

  // Encodes every position that has a full match length of look-ahead. Ignored after finish().
  void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);
  // Encodes the rest, writes the final block and pads the last byte. A second call does nothing.
  void finish(std::vector<std::uint8_t>& out);

  std::uint64_t inputBytes() const { return totalIn_; }

 private:
  static constexpr int kWindowBytes = 65536;
  static constexpr int kHalfWindow = 32768;
  static constexpr int kHashSize = 32768;
  static constexpr std::size_t kBlockSymbols = 32768;

  void slide(std::vector<std::uint8_t>& out);
  void encodePositions(bool final, std::vector<std::uint8_t>& out);
  // (length, distance) of the longest match at `position`, length 0 when there is none worth taking.
  std::pair<int, int> longestMatch(int position, int maxLength) const;
  void insert(int position);
  void link(int position, int hash);
  // Links every position in [from, end): those a match covers.
  void linkCovered(int from, int end);
  void writeBlock(bool final, std::vector<std::uint8_t>& out);
  void writeStored(bool final, std::vector<std::uint8_t>& out);
  void putBits(std::uint64_t value, int count, std::vector<std::uint8_t>& out);
  void flushWholeBytes(std::vector<std::uint8_t>& out);
  void alignToByte(std::vector<std::uint8_t>& out);
  int hashAt(int position) const;

  int maxChain_ = 64;
  int niceLength_ = 128;
  // Eight bytes beyond the window let the match comparison read a word at a time.
  std::vector<std::uint8_t> window_;
  int fill_ = 0;
  int position_ = 0;
  int blockStart_ = 0;
  // Positions in 16 bits: no position with three bytes in the window is 0xFFFF, so it means none, and
  // all one bits let both tables start with one memset (an encoder is made per member).
  std::unique_ptr<std::uint16_t[]> heads_;
  // Each position's link and the three links after it, four in a row: the walk waits on one read for
  // four candidates, not on one a candidate. A position's links stay as they were made while it is
  // near enough to be a candidate, so the copies never differ from following link by link.
  std::unique_ptr<std::uint16_t[]> links_;
  std::vector<std::uint32_t> pending_;
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;
  std::uint64_t totalIn_ = 0;
  bool finished_ = false;
};

// The whole of `bytes` as one raw DEFLATE stream.
std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> bytes);

}  // namespace qv
