/*
 * Runs a stage machine over a window of input_ from begin_ to end_: open takes the first header,
 * then read moves through Body, Trailer and Header again for each member until End or Failed. open
 * must come first, because read alone treats a missing first header as the end of the stream
 * rather than as raw data. fill is the one place that pulls, and a failure is kept in stage_ and
 * error_ until read reports it.
 */
#include "sources/inflate/GzipStreamDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sources/inflate/GzipHeader.h"

namespace qv {

namespace {

constexpr std::size_t kTrailerBytes = 8;
// The texts of the archive library's gzip filter, which this decoder stands in for.
constexpr const char* kTruncated = "truncated gzip input";
constexpr const char* kDecodeFailed = "gzip decompression failed";

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

GzipStreamDecoder::GzipStreamDecoder(Pull pull) : pull_(std::move(pull)), input_(kPullBytes) {}

// True also when the file ended with fewer bytes held than wanted, so callers must look at held()
// or fileEnded_.
bool GzipStreamDecoder::fill(std::size_t wanted) {
  while (end_ - begin_ < wanted && !fileEnded_) {
    if (begin_ > 0) {
      std::memmove(input_.data(), input_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (input_.size() < wanted) input_.resize(std::max(wanted, end_ + kPullBytes));
    // Not 0, as end_ is below `wanted` and `wanted` fits the buffer here; a pull that gives 0 can
    // thus be taken as the file's end.
    const std::size_t room = std::min(kPullBytes, input_.size() - end_);
    const std::int64_t got = pull_(std::span<std::uint8_t>(input_.data() + end_, room));
    if (got < 0) return false;
    if (got == 0) fileEnded_ = true;
    end_ += static_cast<std::size_t>(got);
    pulled_ += static_cast<std::uint64_t>(got);
  }
  return true;
}

void GzipStreamDecoder::unread(std::span<const std::uint8_t> bytes) {
  // Room in front may be short because fill moves the held bytes to the start. With begin_ at 2
  // and 5 bytes to put back, 3 are inserted, the held bytes move to 5, and begin_ ends at 0.
  if (begin_ < bytes.size()) {
    input_.insert(input_.begin() + static_cast<std::ptrdiff_t>(begin_), bytes.size() - begin_, 0);
    end_ += bytes.size() - begin_;
    begin_ = bytes.size();
  }
  begin_ -= bytes.size();
  std::memcpy(input_.data() + begin_, bytes.data(), bytes.size());
}

void GzipStreamDecoder::fail(std::string text) {
  stage_ = Stage::Failed;
  error_ = std::move(text);
}

GzipStreamDecoder::Opening GzipStreamDecoder::open() {
  if (!takeHeader(true)) return stage_ == Stage::Failed ? Opening::Failed : Opening::NotGzip;
  return Opening::Gzip;
}

bool GzipStreamDecoder::takeHeader(bool first) {
  GzipHeader header;
  for (std::size_t wanted = 1;; wanted = held().size() + 1) {
    if (!fill(wanted)) {
      fail({});
      return false;
    }
    header = scanGzipHeader(held());
    if (header.scan != GzipHeaderScan::NeedMore || fileEnded_) break;
    if (held().size() >= kMaxHeaderBytes) {
      fail("gzip header too long");
      return false;
    }
  }
  if (header.scan != GzipHeaderScan::Complete) {
    // Nothing has been consumed, so Raw hands the file out from its first byte, while bytes after
    // a finished member are left undecoded.
    stage_ = first ? Stage::Raw : Stage::End;
    return false;
  }
  if (header.checkFails) {
    fail(std::string(kDecodeFailed) + ": header crc mismatch");
    return false;
  }
  begin_ += header.length;
  // takeTrailer compares the inflater's CRC and total with this member's trailer alone, so neither
  // may carry over from the member before.
  inflater_.reset();
  stage_ = Stage::Body;
  return true;
}

void GzipStreamDecoder::takeTrailer() {
  if (!fill(kTrailerBytes)) return fail({});
  if (held().size() < kTrailerBytes) return fail(kTruncated);
  const std::uint8_t* trailer = held().data();
  if (littleEndian32(trailer) != inflater_.crc()) {
    return fail(std::string(kDecodeFailed) + ": incorrect data check");
  }
  if (littleEndian32(trailer + 4) != inflater_.producedTotal()) {
    return fail(std::string(kDecodeFailed) + ": incorrect length check");
  }
  begin_ += kTrailerBytes;
  stage_ = Stage::Header;
}

std::size_t GzipStreamDecoder::inflateInto(std::span<std::uint8_t> out) {
  // More input is pulled only when none is held or the inflater could not move with what is.
  std::size_t wanted = 1;
  for (;;) {
    if (!fill(wanted)) {
      fail({});
      return 0;
    }
    const IsalInflater::Step step = inflater_.run(held(), out);
    begin_ += step.consumed;
    if (step.failed) {
      fail(kDecodeFailed);
    } else if (step.finished) {
      std::array<std::uint8_t, 8> ahead{};
      // The inflater may have taken bytes beyond the DEFLATE data; they are the trailer's first,
      // and takeTrailer would start too late without them.
      unread(std::span<const std::uint8_t>(ahead.data(), inflater_.takeBackReadAhead(ahead)));
      stage_ = Stage::Trailer;
    } else if (step.consumed == 0 && step.produced == 0) {
      if (fileEnded_) {
        fail(kTruncated);
      } else {
        // Asking for one more than is held forces a pull, as fill would otherwise return at once.
        wanted = held().size() + 1;
        continue;
      }
    }
    return step.produced;
  }
}

std::size_t GzipStreamDecoder::copyRaw(std::span<std::uint8_t> out) {
  if (!fill(1)) {
    fail({});
    return 0;
  }
  const std::size_t count = std::min(out.size(), held().size());
  if (count == 0) {
    stage_ = Stage::End;
    return 0;
  }
  std::memcpy(out.data(), held().data(), count);
  begin_ += count;
  return count;
}

std::int64_t GzipStreamDecoder::read(std::span<std::uint8_t> out) {
  std::size_t produced = 0;
  while (produced < out.size()) {
    const std::span<std::uint8_t> room = out.subspan(produced);
    switch (stage_) {
      case Stage::Header:
        takeHeader(false);
        break;
      case Stage::Body:
        produced += inflateInto(room);
        break;
      case Stage::Trailer:
        takeTrailer();
        break;
      case Stage::Raw:
        produced += copyRaw(room);
        break;
      case Stage::End:
        return static_cast<std::int64_t>(produced);
      case Stage::Failed:
        // After 5000 good bytes and a failure this gives 5000; the stage stays Failed, so the next
        // call gives -1.
        return produced > 0 ? static_cast<std::int64_t>(produced) : -1;
    }
  }
  return static_cast<std::int64_t>(produced);
}

}  // namespace qv
