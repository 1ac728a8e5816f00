#pragma once
// The state a session shares with its reader thread, guarded by one mutex. Nobody holds the mutex
// while calling the channel or the rows store's lock.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "eventlog/session/EventLogSession.h"
#include "os/wait/WakeEvent.h"

namespace qv {

inline constexpr std::size_t kEventLatencySamples = 4'096;
inline constexpr std::int64_t kEventNotifyIntervalNs = 15'000'000;

struct EventLogSession::Shared {
  // What the reader publishes and poll takes whole.
  struct Update {
    std::uint64_t generation = 0;
    bool reset = false;  // the rows start again
    std::vector<ChannelEvent> rows;
    std::vector<EventMessage> messages;
    bool detailsReady = false;
    std::uint64_t detailsId = 0;
    EventDetails details;
    std::u16string detailsError;
    bool stateChanged = false;
    EventLogState state = EventLogState::Opening;
    std::u16string stateText;
  };

  Shared(os::WakeEvent wakeEvent, std::uint32_t id, NotifyCallback callback, EventLogSource logSource,
         const EventLogOptions& options);

  // Both with the mutex held. notify calls back at once unless a notification waits for a poll;
  // notifyThrottled also waits until 15 ms have passed since the last one (the reader delivers a
  // deferred one when they have).
  void notify();
  void notifyThrottled();
  void addLatency(float ms);

  std::mutex mutex;
  os::WakeEvent wake;  // auto-reset; the reader re-reads every input after each wake
  std::uint32_t documentId;
  NotifyCallback notifyCallback;
  EventLogSource source;
  bool stop = false;

  // The run that is wanted.
  std::uint64_t generation = 0;
  EventFilter filter;
  EventHistory history;
  bool monitoring = true;
  std::uint64_t maxRows = 0;
  std::uint64_t messageBudget = 0;
  std::uint32_t skipAheadMs = 0;

  // Requests.
  std::vector<std::uint64_t> visibleIds;
  std::vector<std::uint64_t> otherIds;
  bool formatAll = false;
  std::uint64_t detailsId = 0;
  bool detailsWanted = false;

  Update update;

  bool notifyPending = false;
  bool notifyDeferred = false;
  std::int64_t lastNotifyNs = 0;  // steady clock

  EventLogStatistics counters;  // the reader's part of the statistics
  std::vector<float> latency;   // a ring once full
  std::size_t latencyNext = 0;
};

}  // namespace qv
