#include "evidence/deflate/Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "evidence/deflate/ReferenceInflate.h"
#include "sources/inflate/IsalInflater.h"

namespace qv {
namespace {

constexpr std::size_t kIsalInputBytes = 65536;
constexpr std::size_t kIsalOutputBytes = 131072;
// A failing stream is named by replaying its bytes through the reference decoder. The reader gives them
// once, and keeping them all would grow with the stream, while running the reference beside ISA-L would
// cost what ISA-L saves; so the first MiB is kept, and a stream failing past it is named plainly.
constexpr std::size_t kReplayBytes = std::size_t{1} << 20;

constexpr const char* kIsalEndsEarly = "inflate: the stream ends early";
constexpr const char* kIsalInvalid = "inflate: invalid compressed data";
constexpr const char* kIsalTooMuchOutput = "inflate: more output than allowed";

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
      if (step.failed) return diagnose(kIsalInvalid);
      if (step.produced > left) return makeError(ErrorKind::LimitExceeded, kIsalTooMuchOutput);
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
      if (stuck && (ended_ || end_ - begin_ == input_.size())) return diagnose(kIsalEndsEarly);
      wantInput = begin_ == end_ || stuck;
    }
  }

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
    // Kept as read, not as the inflater takes them: it may hold some back untaken till more arrive.
    keep(std::span<const std::uint8_t>(input_).subspan(end_, count));
    end_ += count;
    return ok();
  }

  void keep(std::span<const std::uint8_t> bytes) {
    if (!replayable_) return;
    if (kept_.size() + bytes.size() > kReplayBytes) {
      replayable_ = false;
      std::vector<std::uint8_t>().swap(kept_);
      return;
    }
    kept_.insert(kept_.end(), bytes.begin(), bytes.end());
  }

  // The reference decoder's verdict on the stream ISA-L refused: the bytes kept, then the reader's
  // next ones, as ISA-L may see a defect bytes before the reference can. `plain` when the bytes are no
  // longer all kept, or when it accepts them (a disagreement, which the fuzz target looks for).
  Error diagnose(const char* plain) const {
    if (replayable_) {
      std::size_t at = 0;
      auto replay = inflateStreamByReference(
          [&](std::span<std::uint8_t> buffer) -> Result<std::size_t> {
            if (at == kept_.size()) return ended_ ? Result<std::size_t>(std::size_t{0}) : reader_(buffer);
            const std::size_t step = std::min(buffer.size(), kept_.size() - at);
            std::memcpy(buffer.data(), kept_.data() + at, step);
            at += step;
            return step;
          },
          [](std::span<const std::uint8_t>) { return ok(); }, limit_);
      if (!replay) return replay.error();
    }
    return makeError(ErrorKind::InvalidData, plain);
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
  std::vector<std::uint8_t> kept_;
  bool replayable_ = true;
};

}  // namespace

Result<InflateCounts> inflateStream(const InflateReader& reader, const InflateConsumer& consumer,
                                    std::uint64_t outputLimit) {
  IsalStream stream(reader, consumer, outputLimit);
  return stream.run();
}

}  // namespace qv
