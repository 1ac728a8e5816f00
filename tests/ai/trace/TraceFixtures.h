/*
 * Builds origins and a finished event with fixed values, so that tests state only what matters to
 * them. Times are 100 ns ticks counted from one fixed instant, which keeps results independent of
 * the machine's clock.
 */
#pragma once
// Small investigations and events for the trace and report tests.

#include <cstdint>
#include <string>

#include "ai/trace/TraceRecords.h"

namespace qv::test {

// 2026-03-01T10:00:00Z in ticks since 1601.
inline constexpr std::int64_t kTraceEpoch = 134'168'328'000'000'000;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;

// The transport is not set here, so it keeps the default of TraceOrigin; httpOrigin sets it
// explicitly.
inline TraceOrigin stdioOrigin(std::uint32_t pid) {
  TraceOrigin origin;
  origin.relayPid = pid;
  origin.nodeId = u"node-1";
  origin.instanceId = u"run-1";
  return origin;
}

inline TraceOrigin httpOrigin(std::u16string session, std::u16string client = {}) {
  TraceOrigin origin;
  origin.transport = TraceOrigin::Http;
  origin.session = std::move(session);
  origin.client = std::move(client);
  return origin;
}

inline TraceEvent tracedCall(std::u16string investigationId, std::int64_t started,
                             std::u16string tool = u"varnek_status") {
  TraceEvent event;
  event.investigationId = std::move(investigationId);
  event.started = started;
  // 2,500,000 ticks at 10,000,000 per second are 0.25 s, so the finish follows the start whatever
  // start is passed.
  event.finished = started + 2'500'000;  // 250 ms
  event.tool = std::move(tool);
  event.operation = ActivityKind::status;
  event.summary = u"status read";
  event.accessPolicy = u"ap-0123456789abcdef";
  return event;
}

}  // namespace qv::test
