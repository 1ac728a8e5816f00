/*
 * Writes a stopped trace buffer to a text file and supplies the event names and thread times that
 * go with it. writeLiveTrace stops the buffer before reading it, measures the clock rates for the
 * header, then prints the events in buffer order. The measurement sleeps, so the calling thread is
 * held up for at least the calibration pause.
 */
#include "cli/trace/LiveTraceFile.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/diagnostics/PerfClock.h"
#include "core/text/paths/PathText.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace qv {
namespace {

// Indexed by the event's kind, so the order is part of the meaning: a name put in the middle would
// relabel the kinds after it.
constexpr std::string_view kEventNames[] = {
    "poll",     "dir",     "doorbell", "tailmsg", "refresh",   "jobmsg",  "invalidate", "paint",
    "paintend", "prepare", "status",   "context", "inspector", "line",    "timer",      "otherpaint",
    "present",  "layout",  "dispatch", "job",     "linestage", "sresize", "spresent",
};
constexpr auto kCalibrationPause = std::chrono::milliseconds(50);

std::uint64_t timeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<std::uint64_t>(perfCounterNow());  // no time-stamp counter: the counter itself
#endif
}

// Time-stamp counter cycles per second, measured against the performance counter.
double measureCyclesPerSecond(std::int64_t frequency) {
  const std::uint64_t cyclesBefore = timeStampCounter();
  const std::int64_t countBefore = perfCounterNow();
  std::this_thread::sleep_for(kCalibrationPause);
  const std::uint64_t cyclesAfter = timeStampCounter();
  const std::int64_t countAfter = perfCounterNow();
  // Avoids dividing by zero; a rate of 0 in the header means none was measured. Otherwise
  // 150,000,000 cycles over 500,000 counts at 10,000,000 counts a second give 3,000,000,000.
  if (countAfter <= countBefore) return 0;
  return static_cast<double>(cyclesAfter - cyclesBefore) * static_cast<double>(frequency) /
         static_cast<double>(countAfter - countBefore);
}

}  // namespace

std::string_view liveTraceEventName(std::uint8_t kind) {
  return kind < std::size(kEventNames) ? kEventNames[kind] : "?";
}

void writeLiveTrace(LiveTraceBuffer& buffer) {
  if (!buffer.stop() || buffer.events() == nullptr) return;
  std::FILE* file = std::fopen(nativePath(buffer.variable()).c_str(), "wb");
  if (file == nullptr) return;
  const std::int64_t frequency = perfCounterFrequency();
  std::fprintf(file, "# frequency=%lld cycles=%.0f\n", static_cast<long long>(frequency),
               measureCyclesPerSecond(frequency));
  std::fputs("ticks,event,a,b\n", file);
  // The count is held to the buffer's capacity, so the loop stays within the stored events.
  const auto count = static_cast<std::size_t>(
      std::clamp<std::int64_t>(buffer.count(), 0, static_cast<std::int64_t>(kLiveTraceEvents)));
  for (std::size_t i = 0; i < count; ++i) {
    const LiveTraceEvent& event = buffer.events()[i];
    const std::string_view name = liveTraceEventName(event.kind);
    // A string_view need not end in a null, so its length is passed along.
    std::fprintf(file, "%lld,%.*s,%lld,%lld\n", static_cast<long long>(event.stamp),
                 static_cast<int>(name.size()), name.data(), static_cast<long long>(event.value),
                 static_cast<long long>(event.duration));
  }
  std::fclose(file);
}

std::int64_t currentThreadCycles() {
  timespec now{};
  // A failed clock read gives 0; otherwise 2 s and 5 ns give 2,000,000,005.
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace qv
