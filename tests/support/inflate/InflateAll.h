#pragma once
// A raw DEFLATE stream inflated whole through inflateStream, read a piece at a time from memory, for
// the engine's tests and the encoder's round trips.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "sources/inflateengine/Inflate.h"

namespace qv::test {

struct Inflated {
  std::vector<std::uint8_t> bytes;
  InflateCounts counts;
};

// ISA-L, its refusals named by the own decoder over a restarted reader; or the own decoder alone.
enum class InflateForm { Restartable, OwnOnly };

// A reader handing `compressed` over in reads of at most `readSize` bytes, from its first byte.
inline InflateReader readerOver(std::span<const std::uint8_t> compressed, std::size_t readSize) {
  return [compressed, readSize,
          at = std::size_t{0}](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
    const std::size_t step = std::min({buffer.size(), readSize, compressed.size() - at});
    if (step > 0) std::memcpy(buffer.data(), compressed.data() + at, step);
    at += step;
    return step;
  };
}

inline Result<Inflated> inflateAll(std::span<const std::uint8_t> compressed, std::uint64_t limit,
                                   std::size_t readSize = 65536,
                                   InflateForm form = InflateForm::Restartable) {
  Inflated result;
  const InflateRestart restart = [&] { return readerOver(compressed, readSize); };
  auto counts = inflateStream(
      restart(),
      [&](std::span<const std::uint8_t> piece) {
        result.bytes.insert(result.bytes.end(), piece.begin(), piece.end());
        return ok();
      },
      limit, form == InflateForm::Restartable ? restart : InflateRestart{});
  if (!counts) return counts.error();
  result.counts = *counts;
  return result;
}

}  // namespace qv::test
