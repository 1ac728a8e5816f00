#pragma once
// Frame pacing of a live log view: changes of the document ask for frames, which are painted at most
// one frame interval apart; a request too soon after the last frame is deferred to a timer, and requests
// while one is outstanding are coalesced, so the last change is always painted.

#include <cstdint>

namespace qv::app {

class FramePacer {
 public:
  enum class Answer : std::uint8_t { Coalesced, Deferred, Pending };

  static constexpr std::int64_t kDefaultInterval = 16'667;  // microseconds: 60 frames a second

  // `now` in microseconds; `frameRate` is clamped to 10..60. With `Deferred`, `deferMillis` is the timer.
  Answer requestFrame(std::int64_t now, std::uint32_t frameRate);
  // The deferred timer fired: true when a frame is now pending.
  bool onTimer();
  void framePainted(std::int64_t now);

  std::int64_t interval() const { return interval_; }
  std::uint32_t deferMillis() const { return deferMillis_; }
  bool pending() const { return pending_; }
  bool deferred() const { return deferred_; }
  std::uint64_t requests() const { return requests_; }
  std::uint64_t coalesced() const { return coalesced_; }
  std::uint64_t deferrals() const { return deferrals_; }
  std::uint64_t painted() const { return painted_; }

 private:
  std::int64_t interval_ = kDefaultInterval;
  std::int64_t lastFrame_ = INT64_MIN / 2;  // far in the past
  bool pending_ = false;
  bool deferred_ = false;
  std::uint32_t deferMillis_ = 0;
  std::uint64_t requests_ = 0;
  std::uint64_t coalesced_ = 0;
  std::uint64_t deferrals_ = 0;
  std::uint64_t painted_ = 0;
};

}  // namespace qv::app
