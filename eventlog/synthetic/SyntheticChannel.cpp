/*
 * Serves made-up events through the same calls as a real channel. No event is stored: rows are
 * computed from the record id, the options and the control, which tells what ids exist at the
 * moment. The query and the subscription walk the ids with separate cursors and pass them through
 * decode, which adds the text from message when asked. A timer stands in for the signal of new
 * events, so it is armed again after a subscription read.
 */
#include "eventlog/synthetic/SyntheticChannel.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "eventlog/channel/EventLogError.h"

namespace qv {
namespace {

constexpr std::u16string_view kSyntheticLorem = u" Lorem ipsum dolor sit amet, consectetur adipiscing elit.";
// How soon the reader is woken again when no time for the next record is known, as with a rate of
// 0.
constexpr std::int64_t kSyntheticIdleRearmNs = 100'000'000;

// Spends `micros` of processor time, as decoding or formatting on a busy system would; the time spent
// is added to `counter`.
void spendSyntheticMicros(std::uint32_t micros, std::uint64_t& counter) {
  if (micros == 0) return;
  const std::int64_t start = steadyNowNs();
  const std::int64_t until = start + static_cast<std::int64_t>(micros) * 1'000;
  std::int64_t now = start;
  while (now < until) now = steadyNowNs();
  // The loop can overrun, so the time measured is counted, not the time asked for.
  counter += static_cast<std::uint64_t>((now - start) / 1'000);
}

std::uint8_t syntheticLevel(std::uint64_t n) {
  // Multiples of 50 must be tested first because they are multiples of 10 too: 100 gives 2, 110
  // gives 3, 111 gives 4.
  if (n % 50 == 0) return 2;
  return n % 10 == 0 ? 3 : 4;
}

}  // namespace

SyntheticChannel::SyntheticChannel(std::shared_ptr<SyntheticEventControl> control)
    : control_(std::move(control)), options_(control_->options()) {}

SyntheticChannel::~SyntheticChannel() {
  closeSubscription();
}

Status SyntheticChannel::query(std::u16string_view, bool reverse) {
  if (options_.accessDenied) return eventLogError(kEventAccessDeniedCode, "EvtQuery");
  const SyntheticEventControl::Extent extent = control_->extent();
  // Fixing the end here lets a forward read finish although the generator keeps adding records.
  queryEnd_ = extent.newest;
  queryReverse_ = reverse;
  queryCursor_ = reverse ? extent.newest : extent.oldest;
  queryOpen_ = true;
  return ok();
}

Result<std::size_t> SyntheticChannel::nextFromQuery(std::vector<ChannelEvent>& events, std::size_t max) {
  if (!queryOpen_) return std::size_t{0};
  const SyntheticEventControl::Extent extent = control_->extent();
  std::size_t count = 0;
  while (count < max) {
    // Going backwards, the oldest record may have moved up since the query. In an empty log the
    // cursor starts at 0 backwards and at 1, past the end, forwards, so both stop at once.
    if (queryReverse_ ? queryCursor_ == 0 || queryCursor_ < extent.oldest : queryCursor_ > queryEnd_) break;
    events.push_back(decode(queryCursor_, extent));
    queryReverse_ ? --queryCursor_ : ++queryCursor_;
    ++count;
  }
  return count;
}

Status SyntheticChannel::subscribe(std::u16string_view, bool afterBookmark) {
  if (options_.accessDenied) return eventLogError(kEventAccessDeniedCode, "EvtSubscribe");
  if (options_.subscribeFails) return eventLogError(kEventServiceGoneCode, "EvtSubscribe");
  control_->startSubscription();
  const SyntheticEventControl::Extent extent = control_->extent();
  if (afterBookmark && lastDelivered_ != 0) {
    // The record after the bookmark must still exist: with 10 delivered, an oldest of 11 will do,
    // but 12 means 11 was overwritten.
    if (lastDelivered_ + 1 < extent.oldest) return eventLogError(kEventNotFoundCode, "EvtSubscribe");
    subscriptionCursor_ = lastDelivered_ + 1;
  } else {
    subscriptionCursor_ = extent.newest + 1;
  }
  if (!timer_) {
    auto timer = os::WaitableTimer::create();
    if (!timer) return timer.error();
    timer_.emplace(std::move(*timer));
  }
  subscribed_ = true;
  armTimer();
  return ok();
}

EventWaitHandle SyntheticChannel::subscriptionEvent() const {
  return subscribed_ && timer_ ? timer_->handle() : kNoEventWaitHandle;
}

Result<std::size_t> SyntheticChannel::nextFromSubscription(std::vector<ChannelEvent>& events,
                                                           std::size_t max) {
  if (!subscribed_) return std::size_t{0};
  const SyntheticEventControl::Extent extent = control_->extent();
  // Unread records were overwritten. The cursor stays put, so the error repeats until subscribe
  // sets it anew.
  if (subscriptionCursor_ < extent.oldest) return eventLogError(kEventLogChangedCode, "EvtNext");
  std::size_t count = 0;
  while (count < max && subscriptionCursor_ <= extent.newest) {
    events.push_back(decode(subscriptionCursor_, extent));
    lastDelivered_ = subscriptionCursor_++;
    ++count;
  }
  // When max ended the batch early, records still wait and this arms the timer with no delay, so
  // the reader is woken for the rest.
  armTimer();
  return count;
}

// Destroys the timer, so a handle taken from subscriptionEvent ends here. lastDelivered_ is kept,
// which lets a later subscribe resume after the bookmark.
void SyntheticChannel::closeSubscription() {
  timer_.reset();
  subscribed_ = false;
}

Status SyntheticChannel::formatMessages(std::span<const std::uint64_t> recordIds,
                                        std::vector<EventMessage>& messages) {
  const SyntheticEventControl::Extent extent = control_->extent();
  // Ids that are gone still get an entry, marked missing, so the results match recordIds in order
  // and number.
  for (std::uint64_t id : recordIds) messages.push_back(message(id, extent));
  return ok();
}

Result<EventDetails> SyntheticChannel::renderEvent(std::uint64_t recordId) {
  const SyntheticEventControl::Extent extent = control_->extent();
  if (recordId < extent.oldest || recordId > extent.newest)
    return eventLogError(kEventNotFoundCode, "EvtSeek");
  const ChannelEvent event = decode(recordId, extent);
  EventDetails details;
  details.recordId = recordId;
  details.message = normalMessage(recordId);
  details.hasMessage = true;
  details.xml = format(
      u"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System><Provider Name='{}'/>"
      u"<EventID>{}</EventID><Level>{}</Level><EventRecordID>{}</EventRecordID><Channel>Varnek-Synthetic"
      u"</Channel><Computer>synthetic</Computer></System><EventData><Data Name='id'>{}</Data></EventData>"
      u"</Event>",
      event.provider, event.row.eventId, event.row.level, recordId, recordId);
  return details;
}

Result<std::optional<EventRow>> SyntheticChannel::oldestEvent() {
  const SyntheticEventControl::Extent extent = control_->extent();
  // The oldest id is 1 even in an empty log, so emptiness is told by newest and passed on as 0.
  return edgeEvent(extent.newest == 0 ? 0 : extent.oldest);
}

Result<std::optional<EventRow>> SyntheticChannel::newestEvent() {
  return edgeEvent(control_->extent().newest);
}

std::optional<EventRow> SyntheticChannel::edgeEvent(std::uint64_t n) const {
  if (n == 0) return std::nullopt;
  EventRow row;
  row.recordId = n;
  row.timeCreated = control_->timeOf(n) - static_cast<std::int64_t>(options_.ageMs) * kTicksPerMillisecond;
  return row;
}

ChannelEvent SyntheticChannel::decode(std::uint64_t n, const SyntheticEventControl::Extent& extent) {
  spendSyntheticMicros(options_.renderUs, statistics_.decodeMicros);
  ++statistics_.eventsDecoded;
  ChannelEvent event;
  EventRow& row = event.row;
  row.recordId = n;
  row.timeCreated = control_->timeOf(n) - static_cast<std::int64_t>(options_.ageMs) * kTicksPerMillisecond;
  row.level = syntheticLevel(n);
  row.eventId = static_cast<std::uint16_t>(1'000 + n % 50);
  row.processId = 4;
  row.flags = kEventProcessIdGiven;
  event.provider = format(u"Synthetic-Provider-{}", n % std::max<std::uint32_t>(options_.providers, 1));
  if (formatMessages_) {
    EventMessage text = message(n, extent);
    row.message = std::move(text.message);
    row.messageLength = text.fullLength;
    if (text.fallback) row.flags |= kEventMessageFallback;
    if (text.missing) row.flags |= kEventMessageUnavailable;
  } else {
    row.flags |= kEventMessagePending;
  }
  // Read last, so that the render and message costs above show up as delay between creation and
  // reading.
  event.readTime = control_->now();
  return event;
}

EventMessage SyntheticChannel::message(std::uint64_t n, const SyntheticEventControl::Extent& extent) {
  spendSyntheticMicros(options_.messageUs, statistics_.messageMicros);
  EventMessage result;
  result.recordId = n;
  // Gone is decided before failing: with goneEvery 6 and failEvery 4, record 12 is missing and
  // record 8 a fallback.
  if (n < extent.oldest || n > extent.newest || (options_.goneEvery != 0 && n % options_.goneEvery == 0)) {
    result.missing = true;
    return result;
  }
  if (options_.failEvery != 0 && n % options_.failEvery == 0) {
    result.message = format(u"Synthetic-Payload: id={} value={}", n, n % 997);
    result.fallback = true;
    ++statistics_.fallbackMessages;
  } else {
    result.message = normalMessage(n);
  }
  // Must come before the cut below, or the length of the uncut text would be lost.
  result.fullLength = cappedEventLength(result.message.size());
  if (result.message.size() > kMaxEventMessageUnits) result.message.resize(kMaxEventMessageUnits);
  return result;
}

std::u16string SyntheticChannel::normalMessage(std::uint64_t n) const {
  const std::size_t length = std::max<std::uint32_t>(options_.messageChars, 1);
  std::u16string text = format(u"Synthetic event {}: the service on worker {} completed request {} in {} ms.",
                               n, n % 16, n * 7 % 100'000, n % 1'000);
  while (text.size() < length) text += kSyntheticLorem;
  // The filler can overshoot, so this cuts to the exact length; a messageChars of 10 leaves just
  // the first word and its space.
  text.resize(length);
  return text;
}

void SyntheticChannel::armTimer() {
  if (!timer_) return;
  const SyntheticEventControl::Extent extent = control_->extent();
  std::int64_t delayNs = kSyntheticIdleRearmNs;
  if (subscriptionCursor_ <= extent.newest) {
    delayNs = 0;
  } else if (const auto next = control_->nextEventTime(subscriptionCursor_)) {
    const std::int64_t ticks = *next - control_->now();
    // Ticks are 100 ns, so 2,500,000 of them become 250 ms; a record already due or at most one
    // tick away gives no delay.
    delayNs = ticks < 2 ? 0 : ticks * 100;
  }
  (void)timer_->arm(delayNs);
}

}  // namespace qv
