#pragma once
// The program's handle on one event log: a live channel, a saved log, or the generator of test events.
// A session's reader thread makes every call; a channel is never shared between threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "eventlog/channel/ChannelEvent.h"
#include "eventlog/channel/ChannelStatistics.h"
#include "eventlog/channel/EventMessage.h"
#include "eventlog/channel/EventRow.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

// A descriptor that becomes readable when the subscription may have events; -1 for none.
using EventWaitHandle = int;
inline constexpr EventWaitHandle kNoEventWaitHandle = -1;

// The bookmark of a channel is the newest event read so far: after each batch of a subscription or a
// forward query it moves to the batch's last event; after the first batch of a reverse query it moves
// to that batch's first event, and no further batch of that query moves it.
class IEventChannel {
 public:
  virtual ~IEventChannel() = default;  // closes every handle the channel holds

  // False for a saved log, which cannot be followed LIVE.
  virtual bool isLiveChannel() const = 0;
  // On: every event read by the query, the subscription and oldestEvent/newestEvent gets its message
  // at once. Off: it carries kEventMessagePending and an empty message.
  virtual void setFormatMessages(bool on) = 0;
  // On: every event read by the query carries the XML it was read from, where the channel has it (an
  // event without it is rendered again by renderEvent).
  virtual void setKeepXml(bool) {}
  // False where record ids come from more than one numbering (the files of a journal folder): an id lower
  // than the last one read is then no sign that the log was cleared.
  virtual bool recordIdsInOneSequence() const { return true; }

  // Opens a query (replacing an open one), oldest first or, with `reverse`, newest first.
  virtual Status query(std::u16string_view xpath, bool reverse) = 0;
  // Appends up to `max` events of the open query; 0 at the end or without an open query.
  virtual Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>& events, std::size_t max) = 0;
  virtual void closeQuery() = 0;

  // Follows new events (replacing an earlier subscription): with `afterBookmark` and a bookmark held,
  // right after the last event read, else from now on.
  virtual Status subscribe(std::u16string_view xpath, bool afterBookmark) = 0;
  virtual EventWaitHandle subscriptionEvent() const = 0;
  // Appends up to `max` waiting events without blocking.
  virtual Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>& events, std::size_t max) = 0;
  virtual void closeSubscription() = 0;

  // One message for each asked record id, in the order asked (newest first).
  virtual Status formatMessages(std::span<const std::uint64_t> recordIds,
                                std::vector<EventMessage>& messages) = 0;
  virtual Result<EventDetails> renderEvent(std::uint64_t recordId) = 0;
  // Nothing when the log is empty.
  virtual Result<std::optional<EventRow>> oldestEvent() = 0;
  virtual Result<std::optional<EventRow>> newestEvent() = 0;
  virtual ChannelStatistics statistics() const = 0;
  // What the reads skipped of a damaged saved log (chunks, records), for people; empty when nothing was.
  virtual std::u16string readNotice() const { return {}; }
};

// Opens the channel of a source; the main frame gives one to the workspace.
using EventChannelFactory =
    std::function<Result<std::unique_ptr<IEventChannel>>(const EventLogSource& source)>;

}  // namespace qv
