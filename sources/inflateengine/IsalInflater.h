#pragma once
// One raw DEFLATE stream (RFC 1951) inflated by ISA-L, fed and drained in pieces of any size. It keeps
// the CRC-32 of what it produced, for the gzip trailer. The bytes out are those zlib gives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct inflate_state;

namespace qv {

class IsalInflater {
 public:
  struct Step {
    std::size_t consumed = 0;
    std::size_t produced = 0;
    bool finished = false;  // the final block ended; later input belongs to whatever follows the stream
    bool failed = false;    // the data is no valid DEFLATE stream
  };

  IsalInflater();
  ~IsalInflater();
  IsalInflater(const IsalInflater&) = delete;
  IsalInflater& operator=(const IsalInflater&) = delete;

  // Ready for a new stream.
  void reset();
  // Inflates from `in` into `out`. Input it does not give back as unconsumed is held inside.
  Step run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
  // Once finished: the whole bytes it had read ahead past the stream's end, which belong to what
  // follows it, written to `into` in their order; gives how many and forgets them.
  std::size_t takeBackReadAhead(std::span<std::uint8_t, 8> into);
  // The CRC-32 of the bytes produced since the reset.
  std::uint32_t crc() const;
  // The bytes produced since the reset, modulo 2^32 as the gzip trailer counts them.
  std::uint32_t producedTotal() const;

 private:
  std::unique_ptr<inflate_state> state_;
  std::uint32_t crc_ = 0;
};

}  // namespace qv
