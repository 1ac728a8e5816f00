#include "sources/inflateengine/IsalInflater.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

#include "sources/inflateengine/GzipCrc32.h"

namespace qv {

namespace {

// The library counts in 32 bits; larger pieces are given in turns.
constexpr std::size_t kMaxPiece = std::numeric_limits<std::uint32_t>::max();

}  // namespace

IsalInflater::IsalInflater() : state_(std::make_unique<inflate_state>()) {
  reset();
}

IsalInflater::~IsalInflater() = default;

void IsalInflater::reset() {
  isal_inflate_init(state_.get());
  // No header, no trailer: the CRC-32 the gzip trailer holds is kept here, by folds wider than the
  // library's own where the processor has them.
  state_->crc_flag = ISAL_DEFLATE;
  crc_ = 0;
}

IsalInflater::Step IsalInflater::run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  inflate_state& state = *state_;
  Step step;
  if (state.block_state == ISAL_BLOCK_FINISH) {
    step.finished = true;
    return step;
  }
  const auto inCount = static_cast<std::uint32_t>(std::min(in.size(), kMaxPiece));
  const auto outCount = static_cast<std::uint32_t>(std::min(out.size(), kMaxPiece));
  state.next_in = const_cast<std::uint8_t*>(in.data());  // the library reads it only
  state.avail_in = inCount;
  state.next_out = out.data();
  state.avail_out = outCount;
  const int result = isal_inflate(&state);
  step.consumed = inCount - state.avail_in;
  step.produced = outCount - state.avail_out;
  step.failed = result < 0;
  step.finished = !step.failed && state.block_state == ISAL_BLOCK_FINISH;
  crc_ = gzipCrc32(crc_, out.first(step.produced));
  return step;
}

std::size_t IsalInflater::takeBackReadAhead(std::span<std::uint8_t, 8> into) {
  inflate_state& state = *state_;
  // The library keeps up to 64 bits of input in a buffer, lowest bits next; past the end of the final
  // block the bits of its last partial byte come first, then whole bytes.
  const auto bits = static_cast<std::uint32_t>(std::max(state.read_in_length, 0));
  const std::size_t count = bits / 8;
  std::uint64_t held = state.read_in >> (bits % 8);
  for (std::size_t i = 0; i < count; ++i, held >>= 8) into[i] = static_cast<std::uint8_t>(held);
  state.read_in = 0;
  state.read_in_length = 0;
  return count;
}

std::uint32_t IsalInflater::crc() const {
  return crc_;
}

std::uint32_t IsalInflater::producedTotal() const {
  return state_->total_out;
}

}  // namespace qv
