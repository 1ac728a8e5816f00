#pragma once
// One open event log seen as a document. Its reader thread talks to the log through a channel; the
// window thread never waits for the log: it changes what the session should read (filter, history,
// monitoring), asks for messages and details, and, when told that something changed, takes what the
// reader published with one short lock (poll).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "eventlog/channel/IEventChannel.h"
#include "eventlog/rows/EventRowsShared.h"
#include "eventlog/session/EventLogOptions.h"
#include "eventlog/session/EventLogStatistics.h"

namespace qv {

class EventLogSession {
 public:
  struct Shared;
  class Reader;

  // Called on the reader thread with the document id while the reader holds the shared state's lock:
  // it must only hand the id on (post it to the window), never call the session. At most one call
  // waits for a poll.
  using NotifyCallback = std::function<void(std::uint32_t documentId)>;
  // Other threads ask for the messages of rows they need (the search service's scans).
  using MessageRequest = std::function<void(const std::vector<std::uint64_t>& recordIds)>;

  struct PollResult {
    bool reset = false;
    std::uint64_t rowsAdded = 0;
    std::uint64_t rowsDropped = 0;  // evicted by the rows store during this poll
    bool messagesMerged = false;
    bool detailsReady = false;
    bool stateChanged = false;
  };

  // Constructs the session and starts its reader.
  static std::unique_ptr<EventLogSession> create(std::uint32_t id, EventLogSource source,
                                                 EventLogOptions options, EventChannelFactory factory,
                                                 NotifyCallback notify);

  EventLogSession(std::uint32_t id, EventLogSource source, EventLogOptions options);
  EventLogSession(const EventLogSession&) = delete;
  EventLogSession& operator=(const EventLogSession&) = delete;
  // Stops the reader and joins it.
  ~EventLogSession();

  // Throws std::system_error when the reader thread cannot be made.
  void start(EventChannelFactory factory, NotifyCallback notify);

  // Each starts a new generation: the reader abandons what it read and the rows start again.
  void setFilter(EventFilter filter);
  void setHistory(EventHistory history);
  void restart();
  // No new generation: the reader closes or reopens its subscription. Ignored for a saved log.
  void setMonitoring(bool on);

  void requestMessages(std::vector<std::uint64_t> recordIds);
  // The rows [first, first + count) that lack their message, newest first.
  void requestRowMessages(std::uint64_t first, std::uint64_t count);
  void requestAllMessages();
  void requestDetails(std::uint64_t recordId);
  MessageRequest messageRequest() const;
  void wakeReader() const;

  PollResult poll();
  EventLogStatistics statistics() const;
  std::uint64_t memoryEstimate() const;

  std::uint32_t id() const { return id_; }
  const EventLogSource& source() const { return source_; }
  const EventLogOptions& options() const { return options_; }
  std::uint64_t generation() const { return generation_; }
  EventLogState state() const { return state_; }
  const std::u16string& stateText() const { return stateText_; }
  std::int64_t creationTime() const { return creationTime_; }
  const std::shared_ptr<EventRowsShared>& rows() const { return rows_; }
  std::u16string_view providerName(const EventRow& row) const {
    return rows_->providers.name(row.providerIndex);
  }
  const std::optional<EventDetails>& details() const { return details_; }
  const std::u16string& detailsError() const { return detailsError_; }
  bool detailsPending() const { return detailsPending_; }

  // A log read as it stands: a saved log file. A folder of journal files is followed like a channel.
  bool isSavedLog() const { return savedLog_; }

 private:
  // Stores the wanted run in Shared, raises its generation and forgets the request lists.
  void startGeneration();
  void replaceRequest(std::vector<std::uint64_t> recordIds, bool visibleRows);
  double liveRate() const;

  std::uint32_t id_;
  EventLogSource source_;
  bool savedLog_ = false;
  EventLogOptions options_;
  std::uint64_t generation_ = 0;
  EventLogState state_ = EventLogState::Opening;
  std::u16string stateText_;
  std::int64_t creationTime_ = 0;
  std::shared_ptr<EventRowsShared> rows_;
  std::uint64_t detailsId_ = 0;
  bool detailsAsked_ = false;
  bool detailsPending_ = false;
  std::optional<EventDetails> details_;
  std::u16string detailsError_;
  std::vector<std::uint64_t> lastVisible_;
  std::vector<std::uint64_t> lastOther_;
  std::vector<std::pair<std::int64_t, std::uint64_t>> rateSamples_;  // (UTC ticks, rows added)
  std::uint64_t polls_ = 0;
  std::uint64_t messagesMerged_ = 0;
  std::shared_ptr<Shared> shared_;
  std::thread reader_;
};

}  // namespace qv
