#pragma once
// The thread behind a session: opens the log, reads the wanted history newest first, follows new
// events LIVE, drops what the history already delivered, notices a cleared log, reconnects after the
// service went away, skips ahead when a flood leaves it too far behind, and formats messages in the
// order the user needs them. It publishes into Shared's update block and never holds the mutex while
// calling the channel.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eventlog/session/EventLogSession.h"
#include "eventlog/session/PendingMessageSet.h"
#include "eventlog/session/RecordTracker.h"

namespace qv {

// 1, 2, 5, 10 s for attempts 0 to 3, then 30 s.
std::int64_t retryDelayMs(std::uint32_t attempt);

class EventLogSession::Reader {
 public:
  // The thread function: runs the reader and turns an escaping exception into the Error state.
  static void readerEntry(std::shared_ptr<Shared> shared, EventChannelFactory factory);

  Reader(std::shared_ptr<Shared> shared, EventChannelFactory factory);
  void readerThreadMain();

 private:
  struct RunOptions {
    std::uint64_t generation = 0;
    EventFilter filter;
    EventHistory history;
    bool monitoring = true;
    std::uint64_t maxRows = 1;
    std::uint64_t messageBudget = 1;
    std::uint32_t skipAheadMs = 1;
  };
  struct RecordPoint {
    std::uint64_t recordId = 0;
    std::int64_t time = 0;  // 0 when unknown
  };
  struct PendingGap {
    RecordPoint start;
    std::int64_t wallTime = 0;
    std::int64_t lagMs = 0;
  };

  RunOptions beginGeneration();
  void run(const RunOptions& options);
  bool readHistory(const RunOptions& options);
  void readerLoop();
  bool readBatch();
  bool collectPositions();
  bool resubscribe(EventMarkerKind kind);
  void onDisconnected(const Error& error);
  void skipAhead(std::int64_t lagMs);
  void addSkippedMarker(const PendingGap& gap, RecordPoint last);
  void addMarker(EventMarkerKind kind, std::u16string_view detail, std::int64_t time);
  void publishRows(std::vector<ChannelEvent> rows);
  void setState(EventLogState state, std::u16string text);
  void failRun(const Error& error);
  bool isStale();
  void waitUntilStale();
  // Waits for the wake event (and the subscription's event) at most `timeoutMs` (negative: no limit),
  // delivering a deferred notification when it is due.
  void wait(std::int64_t timeoutMs);
  std::u16string describe(const Error& error) const;
  // The details view's text for a failed second read of an event.
  std::u16string detailsErrorText(const Error& error) const;

  std::shared_ptr<Shared> shared_;
  EventChannelFactory factory_;
  std::unique_ptr<IEventChannel> channel_;

  std::uint64_t generation_ = 0;
  std::uint64_t rowLimit_ = 1;
  std::u16string xpath_;
  bool timeInQuery_ = false;
  std::optional<std::int64_t> since_;
  std::u16string lowerText_;
  RecordTracker tracker_;
  PendingMessageSet pending_;
  std::uint64_t messageBudget_ = 1;
  std::int64_t skipAheadMs_ = 1;
  std::int64_t behindSinceNs_ = 0;  // 0: not behind

  bool subscribed_ = false;
  bool monitoringApplied_ = false;
  bool noLiveDelivery_ = false;
  bool reconnectPending_ = false;
  std::uint32_t attempts_ = 0;
  std::int64_t nextRetryNs_ = 0;
  std::u16string lastDisconnect_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> skipRange_;  // (low, high]
  std::optional<PendingGap> gap_;
  std::int64_t lastMessageStepNs_ = 0;
  std::int64_t rateWindowStartNs_ = 0;
  std::uint64_t rateWindowEvents_ = 0;
  bool rateBusy_ = false;

  std::vector<std::uint64_t> visible_;
  std::vector<std::uint64_t> other_;
  bool formatAll_ = false;
  std::vector<ChannelEvent> outgoing_;  // rows and markers of the current step, in order
};

}  // namespace qv
