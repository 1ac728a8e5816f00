// The DEFLATE decoder on arbitrary bytes: the first byte picks the output limit and how many bytes each
// read hands over. Every outcome must be counts within the limits or an error, never a crash, hang or
// runaway memory; ISA-L's path (with a restart over the input) and the reference decoder alone must agree
// on failing, on the bytes, the counts and the error; whatever decodes, encoded again by our encoder, decodes
// to the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "evidence/deflate/DeflateEncoder.h"
#include "sources/inflateengine/Inflate.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

qv::InflateReader readerOver(std::span<const std::uint8_t> input, std::size_t readSize) {
  return [input, readSize,
          at = std::size_t{0}](std::span<std::uint8_t> buffer) mutable -> qv::Result<std::size_t> {
    const std::size_t step = std::min({buffer.size(), readSize, input.size() - at});
    if (step > 0) std::memcpy(buffer.data(), input.data() + at, step);
    at += step;
    return step;
  };
}

// Through ISA-L, a refusal named by the reference over a restarted reader; or the reference alone.
qv::Result<qv::InflateCounts> inflateInto(std::span<const std::uint8_t> input, std::size_t readSize,
                                          std::uint64_t limit, std::vector<std::uint8_t>& out,
                                          bool restartable = true) {
  const qv::InflateRestart restart = [&] { return readerOver(input, readSize); };
  return qv::inflateStream(
      restart(),
      [&](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return qv::ok();
      },
      limit, restartable ? restart : qv::InflateRestart{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const std::uint64_t limit =
      (selector & 0x80) != 0 ? static_cast<std::uint64_t>(selector & 0x7F) * 64 : 8u << 20;
  const std::size_t readSize = 1 + (selector & 0x0F) * 997;

  std::vector<std::uint8_t> out;
  auto counts = inflateInto(input, readSize, limit, out);
  std::vector<std::uint8_t> referenceOut;
  auto reference = inflateInto(input, readSize, limit, referenceOut, false);
  check(static_cast<bool>(counts) == static_cast<bool>(reference));
  if (!counts) {
    // The bytes given before failing may differ; the error may not.
    check(counts.error() == reference.error());
    check(out.size() <= limit);
    return 0;
  }
  check(out == referenceOut && counts->consumed == reference->consumed &&
        counts->produced == reference->produced);
  check(counts->produced == out.size() && out.size() <= limit);
  check(counts->consumed <= input.size());

  if (out.size() > (1u << 20)) return 0;  // the round trip below would make each run slow
  const auto again = qv::deflateBytes(out);
  std::vector<std::uint8_t> back;
  auto recount = inflateInto(again, 65536, out.size(), back);
  check(recount && back == out && recount->consumed == again.size());
  return 0;
}
