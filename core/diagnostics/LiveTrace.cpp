/*
 * Keeps timing events in an array allocated once: liveTrace and PerfScope both end in record,
 * which claims an index from an atomic counter and fills that slot without a lock. The process's
 * buffer reads its environment variable on first use, so a later change of the variable has no
 * effect.
 */
#include "core/diagnostics/LiveTrace.h"

#include <cstdlib>

#include "core/diagnostics/PerfClock.h"
#include "core/text/utf/Utf.h"

namespace qv {

LiveTraceBuffer::LiveTraceBuffer(const std::optional<std::string>& variable) {
  if (!variable) return;
  variable_ = utf8ToUtf16(*variable);
  if (variable_.empty()) return;
  events_ = std::make_unique<LiveTraceEvent[]>(kLiveTraceEvents);  // value-initialised: zeroed
  enabled_ = true;
}

void LiveTraceBuffer::record(std::uint8_t kind, std::uint64_t value, std::uint64_t durationMicros) {
  if (!enabled()) return;
  // The claim comes before the fields are filled, so count() can already include a slot that is
  // still being written.
  const std::int64_t index = count_.fetch_add(1, std::memory_order_relaxed);
  if (index >= static_cast<std::int64_t>(kLiveTraceEvents)) return;
  LiveTraceEvent& event = events_[static_cast<std::size_t>(index)];
  event.stamp = perfCounterNow();
  event.value = value;
  event.duration = durationMicros;
  event.kind = kind;
}

LiveTraceBuffer& liveTraceBuffer() {
  static LiveTraceBuffer buffer([]() -> std::optional<std::string> {
    const char* value = std::getenv("VARNEK_LIVE_TRACE");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }());
  return buffer;
}

void liveTrace(std::uint8_t kind, std::uint64_t value, std::uint64_t durationMicros) {
  liveTraceBuffer().record(kind, value, durationMicros);
}

PerfScope::PerfScope(std::uint8_t kind, std::uint64_t value, LiveTraceBuffer& buffer)
    : buffer_(buffer), kind_(kind), value_(value) {
  if (buffer_.enabled()) start_ = perfCounterNow();
}

void PerfScope::end() {
  // 0 also marks an event already recorded, so the destructor adds nothing after an explicit
  // end().
  if (start_ == 0) return;
  buffer_.record(kind_, value_, qpcMicrosSince(start_));
  start_ = 0;
}

}  // namespace qv
