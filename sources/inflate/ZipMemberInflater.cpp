/*
 * Inflates one member by looping read over inflateInto, which refills the buffer through pullMore
 * only when it is empty and then runs the inflater once. No more than the declared compressed size
 * is requested, so whatever follows the member is not asked for. When the stream finishes,
 * checkEnd compares it with the declaration; a failure there or earlier sits in stage_ until the
 * bytes already inflated have been returned.
 */
#include "sources/inflate/ZipMemberInflater.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace qv {

namespace {

// The archive library's texts for these failures, word for word (its size text ends in a newline).
constexpr const char* kZipInvalidStream = "ZIP decompression failed (-3)";
constexpr const char* kZipStreamCut = "ZIP decompression failed (-5)";

}  // namespace

// The buffer has at least one byte even for a declared size of 0; nothing is pulled then, and the
// inflater runs on no input.
ZipMemberInflater::ZipMemberInflater(Pull pull, ZipMemberDeclared declared)
    : pull_(std::move(pull)),
      declared_(declared),
      input_(static_cast<std::size_t>(
          std::min<std::uint64_t>(kPullBytes, std::max<std::uint64_t>(declared.compressedSize, 1)))) {}

void ZipMemberInflater::fail(std::string text, bool check) {
  stage_ = Stage::Failed;
  error_ = std::move(text);
  failedCheck_ = check;
}

bool ZipMemberInflater::pullMore() {
  const std::uint64_t left = declared_.compressedSize - pulled_;
  const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(input_.size(), left));
  const std::int64_t got = pull_(std::span<std::uint8_t>(input_.data(), room));
  if (got < 0) {
    fail({});
    return false;
  }
  if (got == 0) {
    // The file ended before the member did: the library's inflate runs out of input then too.
    fail(kZipStreamCut);
    return false;
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  pulled_ += static_cast<std::uint64_t>(got);
  return true;
}

void ZipMemberInflater::checkEnd() {
  std::array<std::uint8_t, 8> ahead{};
  const std::size_t back = inflater_.takeBackReadAhead(ahead);
  // Bytes pulled but not part of the stream are those still held plus those the inflater took
  // ahead: 100 pulled, 4 held and 2 taken back give 94, which fails against a declared 100.
  const std::uint64_t consumed = pulled_ - (end_ - begin_) - back;
  if (consumed != declared_.compressedSize) {
    return fail(fmt::format("ZIP compressed data is wrong size (read {}, expected {})", consumed,
                            declared_.compressedSize),
                true);
  }
  // Without a full size, 4294967301 bytes match a declared 5, as both have the same low 32 bits.
  constexpr std::uint64_t kLow32 = 0xFFFF'FFFFu;
  const bool sizeDiffers = declared_.fullSize ? produced_ != declared_.uncompressedSize
                                              : (produced_ & kLow32) != (declared_.uncompressedSize & kLow32);
  if (sizeDiffers) {
    return fail(fmt::format("ZIP uncompressed data is wrong size (read {}, expected {})\n", produced_,
                            declared_.uncompressedSize),
                true);
  }
  if (inflater_.crc() != declared_.crc32) {
    return fail(fmt::format("ZIP bad CRC: 0x{:x} should be 0x{:x}", inflater_.crc(), declared_.crc32), true);
  }
  stage_ = Stage::End;
}

std::size_t ZipMemberInflater::inflateInto(std::span<std::uint8_t> out) {
  // The 0 returned after a failed pull is not an end: pullMore has set the stage to Failed, which
  // read tests next.
  if (begin_ == end_ && pulled_ < declared_.compressedSize && !pullMore()) return 0;
  const IsalInflater::Step step =
      inflater_.run(std::span<const std::uint8_t>(input_.data() + begin_, end_ - begin_), out);
  begin_ += step.consumed;
  produced_ += step.produced;
  if (step.failed) {
    fail(kZipInvalidStream);
  } else if (step.finished) {
    checkEnd();
  } else if (step.consumed == 0 && step.produced == 0) {
    // Every compressed byte is in and the stream wants more; input held and not taken cannot be a
    // stream either, and would only spin here.
    if (begin_ < end_) {
      fail(kZipInvalidStream);
    } else if (pulled_ == declared_.compressedSize) {
      fail(kZipStreamCut);
    }
  }
  // Counted even when a failure was just set: read gives these bytes first and -1 on the next
  // call.
  return step.produced;
}

std::int64_t ZipMemberInflater::read(std::span<std::uint8_t> out) {
  std::size_t produced = 0;
  while (produced < out.size()) {
    if (stage_ == Stage::End) break;
    if (stage_ == Stage::Failed) return produced > 0 ? static_cast<std::int64_t>(produced) : -1;
    produced += inflateInto(out.subspan(produced));
  }
  return static_cast<std::int64_t>(produced);
}

}  // namespace qv
