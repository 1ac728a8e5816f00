#pragma once
// The live trace: a fixed in-memory array of timing events (paints, scans, reads), switched on by the
// environment variable VARNEK_LIVE_TRACE and kept for inspection of the process's memory. Writers
// claim slots with one atomic counter; events past the end are dropped, never written over.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct LiveTraceEvent {
  std::int64_t stamp = 0;      // perfCounterNow when recorded
  std::uint64_t value = 0;     // chosen by the caller: an identifier, a size or a position
  std::uint64_t duration = 0;  // microseconds; 0 for a point event
  std::uint8_t kind = 0;       // the measured activity, numbered by the calling subsystem
  std::uint8_t reserved[7] = {};
};
static_assert(sizeof(LiveTraceEvent) == 32);

inline constexpr std::size_t kLiveTraceEvents = 1'048'576;

class LiveTraceBuffer {
 public:
  // `variable` is the value of VARNEK_LIVE_TRACE, none when it is not set. Tracing is on when it is set
  // and not empty; only then is the array (32 MiB) allocated.
  explicit LiveTraceBuffer(const std::optional<std::string>& variable);
  LiveTraceBuffer(const LiveTraceBuffer&) = delete;
  LiveTraceBuffer& operator=(const LiveTraceBuffer&) = delete;

  void record(std::uint8_t kind, std::uint64_t value, std::uint64_t durationMicros);

  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
  // Switches recording off for good; whether it was on. Writing the trace out calls it first, so that
  // nothing is recorded while the events are read, and so that only one caller writes them.
  bool stop() { return enabled_.exchange(false); }
  const std::u16string& variable() const { return variable_; }
  // Claims so far, dropped ones included.
  std::int64_t count() const { return count_.load(std::memory_order_relaxed); }
  // The stored events; null when tracing is off.
  const LiveTraceEvent* events() const { return events_.get(); }

 private:
  std::u16string variable_;
  std::unique_ptr<LiveTraceEvent[]> events_;
  std::atomic<std::int64_t> count_{0};
  std::atomic<bool> enabled_{false};
};

// The process's buffer, made from the environment on first use.
LiveTraceBuffer& liveTraceBuffer();

void liveTrace(std::uint8_t kind, std::uint64_t value, std::uint64_t durationMicros);

// Times the scope from construction to end() (or destruction) as one trace event; costs one test of
// the enabled flag when tracing is off.
class PerfScope {
 public:
  PerfScope(std::uint8_t kind, std::uint64_t value) : PerfScope(kind, value, liveTraceBuffer()) {}
  PerfScope(std::uint8_t kind, std::uint64_t value, LiveTraceBuffer& buffer);
  ~PerfScope() { end(); }
  PerfScope(const PerfScope&) = delete;
  PerfScope& operator=(const PerfScope&) = delete;

  // Records the event once; later calls do nothing.
  void end();

 private:
  LiveTraceBuffer& buffer_;
  std::uint8_t kind_;
  std::uint64_t value_;
  std::int64_t start_ = 0;  // 0 when tracing was off at construction
};

}  // namespace qv
