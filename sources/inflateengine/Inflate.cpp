#include "sources/inflateengine/Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "sources/inflateengine/IsalInflater.h"
#include "sources/inflateengine/ReferenceInflate.h"

namespace qv {
namespace {

constexpr std::size_t kIsalInputBytes = 65536;
constexpr std::size_t kIsalOutputBytes = 131072;
constexpr const char* kIsalInvalid = "inflate: invalid compressed data";

class IsalStream {
 public:
  IsalStream(const InflateReader& reader, const InflateConsumer& consumer, std::uint64_t limit)
      : reader_(reader),
        consumer_(consumer),
        limit_(limit),
        input_(kIsalInputBytes),
        output_(kIsalOutputBytes) {}

  Result<InflateCounts> run() {
    bool wantInput = true;
    for (;;) {
      if (wantInput && !ended_) {
        if (auto read = refill(); !read) return read.error();
      }
      // One byte of room past the limit, so that a stream going over it shows it.
      const std::uint64_t left = limit_ - produced_;
      const std::size_t room = left >= output_.size() ? output_.size() : static_cast<std::size_t>(left) + 1;
      const auto held = std::span<const std::uint8_t>(input_).subspan(begin_, end_ - begin_);
      const IsalInflater::Step step = inflater_.run(held, std::span(output_).first(room));
      begin_ += step.consumed;
      fed_ += step.consumed;
      if (step.failed) return refuse(kIsalInvalid);
      if (step.produced > left) return makeError(ErrorKind::LimitExceeded, kInflateTooMuchOutput);
      if (step.produced != 0) {
        if (auto given = consumer_(std::span<const std::uint8_t>(output_.data(), step.produced)); !given)
          return given.error();
        produced_ += step.produced;
      }
      if (step.finished) {
        // Bytes it read past the final block belong to what follows the stream: not counted.
        std::array<std::uint8_t, 8> ahead{};
        return InflateCounts{fed_ - inflater_.takeBackReadAhead(ahead), produced_};
      }
      const bool stuck = step.consumed == 0 && step.produced == 0;
      if (stuck && (ended_ || end_ - begin_ == input_.size())) return refuse(kInflateEndsEarly);
      wantInput = begin_ == end_ || stuck;
    }
  }

  // Whether run()'s Error is ISA-L refusing the data (invalid, or ending early), not the reader's or
  // the consumer's own.
  bool refused() const { return refused_; }

 private:
  // Appends the reader's bytes after those held: the inflater may want a header's bytes in one piece.
  Status refill() {
    std::memmove(input_.data(), input_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    auto got = reader_(std::span(input_).subspan(end_));
    if (!got) return got.error();
    const std::size_t count = std::min(*got, input_.size() - end_);
    ended_ = count == 0;
    end_ += count;
    return ok();
  }

  Error refuse(const char* text) {
    refused_ = true;
    return makeError(ErrorKind::InvalidData, text);
  }

  const InflateReader& reader_;
  const InflateConsumer& consumer_;
  const std::uint64_t limit_;
  IsalInflater inflater_;
  std::vector<std::uint8_t> input_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  std::vector<std::uint8_t> output_;
  std::uint64_t fed_ = 0;
  std::uint64_t produced_ = 0;
  bool refused_ = false;
};

// ISA-L's pass; its state and buffers are freed on return, before any reference pass makes its own.
Result<InflateCounts> inflateByIsal(const InflateReader& reader, const InflateConsumer& consumer,
                                    std::uint64_t limit, bool& refused) {
  IsalStream stream(reader, consumer, limit);
  auto inflated = stream.run();
  refused = stream.refused();
  return inflated;
}

}  // namespace

Result<InflateCounts> inflateStream(const InflateReader& reader, const InflateConsumer& consumer,
                                    std::uint64_t outputLimit, const InflateRestart& restart) {
  if (!restart) return inflateStreamByReference(reader, consumer, outputLimit);
  bool refused = false;
  auto inflated = inflateByIsal(reader, consumer, outputLimit, refused);
  if (inflated || !refused) return inflated;
  // ISA-L only tells a bad block from a bad symbol; the reference, from the first byte again, names
  // the defect wherever it lies. What it gives was given already, so it is dropped.
  const InflateReader again = restart();
  auto named = inflateStreamByReference(
      again, [](std::span<const std::uint8_t>) { return ok(); }, outputLimit);
  if (!named) return named.error();
  // The reference accepts what ISA-L refused: the two disagree, which the fuzz target looks for.
  return makeError(ErrorKind::InvalidData, kIsalInvalid);
}

}  // namespace qv
