/*
 * Limits how often the session's callback runs and keeps recent latency samples. An immediate
 * notification goes straight to the callback; a throttled one either joins that path or is marked
 * as deferred, and one pending notification silences both.
 */
#include "eventlog/session/EventLogShared.h"

#include "core/time/SteadyClock.h"

namespace qv {

EventLogSession::Shared::Shared(os::WakeEvent wakeEvent, std::uint32_t id, NotifyCallback callback,
                                EventLogSource logSource, const EventLogOptions& options)
    : wake(std::move(wakeEvent)),
      documentId(id),
      notifyCallback(std::move(callback)),
      source(std::move(logSource)),
      filter(options.filter),
      history(options.history),
      monitoring(options.monitoring),
      maxRows(options.maxRows),
      messageBudget(options.messageBudget),
      skipAheadMs(options.skipAheadMs) {}

void EventLogSession::Shared::notify() {
  if (notifyPending) return;
  notifyPending = true;
  // This call also covers whatever was deferred, so the mark goes.
  notifyDeferred = false;
  lastNotifyNs = steadyNowNs();
  if (notifyCallback) notifyCallback(documentId);
}

void EventLogSession::Shared::notifyThrottled() {
  if (notifyPending) return;
  if (steadyNowNs() - lastNotifyNs < kEventNotifyIntervalNs) {
    notifyDeferred = true;
    return;
  }
  notify();
}

void EventLogSession::Shared::addLatency(float ms) {
  if (latency.size() < kEventLatencySamples) {
    latency.push_back(ms);
    return;
  }
  // Once full, latencyNext points at the oldest sample: the 4,097th overwrites index 0.
  latency[latencyNext] = ms;
  latencyNext = (latencyNext + 1) % kEventLatencySamples;
}

}  // namespace qv
