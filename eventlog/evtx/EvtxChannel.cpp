#include "eventlog/evtx/EvtxChannel.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/base/Format.h"
#include "core/system/RegularFile.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxChunkScan.h"
#include "eventlog/evtx/EvtxReaderProcess.h"
#include "eventlog/xml/EventXPathMatch.h"
#include "eventlog/xml/EventXmlRow.h"

namespace qv {
namespace {

constexpr std::size_t kEvtxMaxBatch = 64;
// A query whose filter matches little still returns to its reader this often, so that it can stop.
constexpr std::size_t kEvtxMaxExamined = 1'024;
constexpr std::uint32_t kEvtxInvalidQuery = 15001;
constexpr std::int64_t kEvtxNsPerMicro = 1'000;

class EvtxChannel final : public IEventChannel {
 public:
  EvtxChannel(EventLogSource source, std::unique_ptr<EvtxReaderProcess> file, EvtxChunkScan scan)
      : source_(std::move(source)), file_(std::move(file)), scan_(std::move(scan)) {}
  ~EvtxChannel() override { EvtxReaderProcess::release(std::move(file_)); }

  bool isLiveChannel() const override { return false; }
  void setFormatMessages(bool on) override { formatMessages_ = on; }
  void setKeepXml(bool on) override { keepXml_ = on; }

  Status query(std::u16string_view xpath, bool reverse) override {
    closeQuery();
    auto match = EventXPathMatch::compile(xpath);
    if (!match) return eventLogError(kEvtxInvalidQuery, "EvtQuery");
    if (auto ordered = ensureOrder(); !ordered) return ordered;
    match_ = std::move(*match);
    reverse_ = reverse;
    cursor_ = 0;
    queryOpen_ = true;
    return {};
  }

  Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>& events, std::size_t max) override {
    if (!queryOpen_ || max == 0) return std::size_t{0};
    const std::size_t wanted = std::min(max, kEvtxMaxBatch);
    std::size_t appended = 0;
    std::size_t examined = 0;
    while (cursor_ < order_.size() && appended < wanted && examined < kEvtxMaxExamined) {
      // One exchange with the reader for the records that can still be appended: none is read for nothing.
      const std::size_t take =
          std::min({order_.size() - cursor_, wanted - appended, kEvtxMaxExamined - examined});
      indices_.clear();
      for (std::size_t i = 0; i < take; ++i) {
        const std::size_t position = reverse_ ? order_.size() - 1 - (cursor_ + i) : cursor_ + i;
        indices_.push_back(order_[position].index);
      }
      if (auto read = file_->readRecords(indices_, records_); !read) return read.error();
      cursor_ += take;
      examined += take;
      for (std::size_t i = 0; i < records_.size(); ++i) {
        ChannelEvent event;
        if (decode(records_[i], indices_[i], event, match_.get())) {
          events.push_back(std::move(event));
          ++appended;
        }
      }
    }
    return examined;
  }

  void closeQuery() override {
    queryOpen_ = false;
    match_.reset();
  }

  // A saved log never grows: it refuses a subscription, so there is never one to wait on, read or close.
  Status subscribe(std::u16string_view, bool) override {
    return makeError(ErrorKind::Unsupported, "EvtSubscribe");
  }
  EventWaitHandle subscriptionEvent() const override { return kNoEventWaitHandle; }
  Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>&, std::size_t) override {
    return std::size_t{0};
  }
  void closeSubscription() override {}

  Status formatMessages(std::span<const std::uint64_t> recordIds,
                        std::vector<EventMessage>& messages) override {
    if (auto ordered = ensureOrder(); !ordered) return ordered;
    // The records of a batch of ids come in one exchange with the reader; an id whose record is not
    // known yet is looked for on its own.
    for (std::size_t first = 0; first < recordIds.size(); first += kEvtxMaxBatch) {
      const auto batch = recordIds.subspan(first, std::min(kEvtxMaxBatch, recordIds.size() - first));
      indices_.clear();
      std::vector<bool> known(batch.size());
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const auto index = knownIndex(batch[i]);
        known[i] = index.has_value();
        if (index) indices_.push_back(*index);
      }
      if (auto read = file_->readRecords(indices_, records_); !read) return read.error();
      std::vector<EvtxRecordXml> read = std::move(records_);
      std::size_t next = 0;
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::uint64_t id = batch[i];
        if (known[i]) {
          formatMessage(id, &read[next++], messages);
          continue;
        }
        // A record that cannot be read again is that event's error, not the batch's.
        const auto found = loadEvent(id);
        if (!found && found.error().code != kEventUnreadableCode) return found.error();
        formatMessage(id, found ? (*found ? Found::Read : Found::Gone) : Found::Unreadable, messages);
      }
    }
    return {};
  }

  enum class Found : std::uint8_t { Read, Gone, Unreadable };

  void formatMessage(std::uint64_t id, EvtxRecordXml* record, std::vector<EventMessage>& messages) {
    const bool read = takeXml(*record) && eventIdOf(record->id.value_or(0)) == id;
    formatMessage(id, read ? Found::Read : Found::Unreadable, messages);
  }

  // With Found::Read, the message of the event parsed last (in fields_).
  void formatMessage(std::uint64_t id, Found found, std::vector<EventMessage>& messages) {
    const std::int64_t start = steadyNowNs();
    EventMessage message;
    message.recordId = id;
    if (found == Found::Gone) {
      message.missing = true;
    } else if (found == Found::Unreadable) {
      message.error = describeEventLogError(eventLogError(kEventUnreadableCode, "EvtRender"));
    } else {
      EventRow row;
      setEventRowMessage(row, eventFallbackMessage(fields_), true);
      ++statistics_.fallbackMessages;
      message.message = std::move(row.message);
      message.fullLength = row.messageLength;
      message.fallback = true;
    }
    statistics_.messageMicros += static_cast<std::uint64_t>((steadyNowNs() - start) / kEvtxNsPerMicro);
    messages.push_back(std::move(message));
  }

  Result<EventDetails> renderEvent(std::uint64_t recordId) override {
    if (auto ordered = ensureOrder(); !ordered) return ordered.error();
    const auto found = loadEvent(recordId);
    if (!found) return found.error();
    if (!*found) return eventLogError(kEventNotFoundCode, "EvtSeek");
    EventDetails details;
    details.recordId = recordId;
    details.xml = xml_;
    std::u16string message = fields_.renderedMessage;
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
      message.pop_back();
    details.hasMessage = !message.empty();
    details.message = std::move(message);
    details.levelName = fields_.renderedLevel;
    details.taskName = fields_.renderedTask;
    details.opcodeName = fields_.renderedOpcode;
    return details;
  }

  Result<std::optional<EventRow>> oldestEvent() override { return edgeEvent(false); }
  Result<std::optional<EventRow>> newestEvent() override { return edgeEvent(true); }
  ChannelStatistics statistics() const override { return statistics_; }

  std::u16string readNotice() const override {
    std::u16string notice = scan_.notice();
    if (unreadable_ > 0) {
      if (!notice.empty()) notice += u" ";
      notice += format(u"{} {} could not be read and {} left out.", formatThousands(unreadable_),
                       unreadable_ == 1 ? u"record" : u"records", unreadable_ == 1 ? u"is" : u"are");
    }
    return notice;
  }

 private:
  struct Entry {
    std::uint64_t id = 0;
    std::uint32_t index = 0;
  };

  // The records in the order of their ids: a log that wrapped holds its newest chunks before its oldest.
  Status ensureOrder() {
    if (ordered_) return {};
    std::vector<std::optional<std::uint64_t>> ids;
    if (auto read = file_->recordIds(ids); !read) return read;
    ordered_ = true;
    order_.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (ids[i])
        order_.push_back({*ids[i], static_cast<std::uint32_t>(i)});
      else
        ++unreadable_;
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return {};
  }

  // The record whose header carries `id`. A log saved from a selection of events numbers its records
  // anew in their headers and keeps each event's own EventRecordID, which is the id its row carries.
  std::optional<std::uint32_t> headerIndex(std::uint64_t id) const {
    const auto it = std::lower_bound(order_.begin(), order_.end(), id,
                                     [](const Entry& e, std::uint64_t wanted) { return e.id < wanted; });
    if (it == order_.end() || it->id != id) return std::nullopt;
    return it->index;
  }

  // The row id of the event parsed last (fields_) whose record header says `headerId`: its
  // EventRecordID, or the header's when the event has none.
  std::uint64_t eventIdOf(std::uint64_t headerId) const { return fields_.recordId.value_or(headerId); }

  void learn(std::uint64_t eventId, std::uint32_t index) { rowIndex_.try_emplace(eventId, index); }

  // The record of a row id: learnt from a read of it, or, where every record was looked at, none.
  std::optional<std::uint32_t> knownIndex(std::uint64_t eventId) const {
    if (const auto it = rowIndex_.find(eventId); it != rowIndex_.end()) return it->second;
    return std::nullopt;
  }

  // The event of row id `eventId` into xml_, doc_ and fields_: false when the log has no such event, an
  // error when its record cannot be read again or the reader failed. The record is found by what an
  // earlier read learnt, else by its header number (the same in a log as it was written), else by
  // looking at every record not yet seen, once.
  Result<bool> loadEvent(std::uint64_t eventId) {
    std::optional<std::uint32_t> index = knownIndex(eventId);
    if (!index && !allLearnt_) {
      if (const auto candidate = headerIndex(eventId)) {
        if (auto read = file_->readRecords(std::span(&*candidate, 1), records_); !read) return read.error();
        const std::optional<std::uint64_t> header = records_[0].id;
        if (takeXml(records_[0])) {
          learn(eventIdOf(*header), *candidate);
          if (eventIdOf(*header) == eventId) return true;
        }
      }
      if (auto all = learnAll(); !all) return all.error();
      index = knownIndex(eventId);
    }
    if (!index) return false;
    if (auto read = file_->readRecords(std::span(&*index, 1), records_); !read) return read.error();
    const std::optional<std::uint64_t> header = records_[0].id;
    if (!takeXml(records_[0]) || eventIdOf(*header) != eventId)
      return eventLogError(kEventUnreadableCode, "EvtRender");
    return true;
  }

  // Reads every record to learn its row id: only for a log whose rows and headers number apart and an
  // id no read of this channel has met.
  Status learnAll() {
    allLearnt_ = true;
    std::vector<std::uint32_t> indices;
    for (const Entry& entry : order_) indices.push_back(entry.index);
    for (std::size_t first = 0; first < indices.size(); first += kEvtxMaxBatch) {
      const auto batch = std::span(indices).subspan(first, std::min(kEvtxMaxBatch, indices.size() - first));
      if (auto read = file_->readRecords(batch, records_); !read) return read;
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::optional<std::uint64_t> header = records_[i].id;
        if (takeXml(records_[i])) learn(eventIdOf(*header), batch[i]);
      }
    }
    return {};
  }

  bool parseXml() {
    if (!parseEventXml(xml_, doc_)) return false;
    return eventSystemFields(doc_, fields_);
  }

  // The record's XML into xml_, parsed; false when the record could not be read or parsed.
  bool takeXml(EvtxRecordXml& record) {
    if (!record.id) return false;
    std::swap(xml_, record.xml);
    return parseXml();
  }

  bool decode(EvtxRecordXml& record, std::uint32_t index, ChannelEvent& event, const EventXPathMatch* match) {
    const std::int64_t start = steadyNowNs();
    const bool read = takeXml(record);
    ++statistics_.eventsDecoded;
    statistics_.decodeMicros += static_cast<std::uint64_t>((steadyNowNs() - start) / kEvtxNsPerMicro);
    if (!read) return false;
    const std::uint64_t eventId = eventIdOf(*record.id);
    learn(eventId, index);
    if (match != nullptr && !match->matches(doc_)) return false;
    fillEventRow(fields_, event);
    event.row.recordId = eventId;
    event.readTime = preciseNow();
    if (formatMessages_) {
      const std::int64_t messageStart = steadyNowNs();
      setEventRowMessage(event.row, eventFallbackMessage(fields_), true);
      ++statistics_.fallbackMessages;
      statistics_.messageMicros +=
          static_cast<std::uint64_t>((steadyNowNs() - messageStart) / kEvtxNsPerMicro);
    } else {
      event.row.flags |= kEventMessagePending;
    }
    // Last: the parsed fields read the text, which the event takes without a copy. The next record's
    // text is parsed anew.
    if (keepXml_) event.xml = std::move(xml_);
    return true;
  }

  Result<std::optional<EventRow>> edgeEvent(bool newest) {
    if (auto ordered = ensureOrder(); !ordered) return ordered.error();
    if (order_.empty()) return std::optional<EventRow>();
    const std::uint32_t index = newest ? order_.back().index : order_.front().index;
    if (auto read = file_->readRecords(std::span(&index, 1), records_); !read) return read.error();
    ChannelEvent event;
    if (!decode(records_[0], index, event, nullptr)) return std::optional<EventRow>();
    return std::optional<EventRow>(std::move(event.row));
  }

  EventLogSource source_;
  std::unique_ptr<EvtxReaderProcess> file_;
  EvtxChunkScan scan_;
  bool formatMessages_ = false;
  bool keepXml_ = false;
  bool ordered_ = false;
  std::vector<Entry> order_;
  std::unordered_map<std::uint64_t, std::uint32_t> rowIndex_;  // row id to record, as reads learnt it
  bool allLearnt_ = false;
  std::uint64_t unreadable_ = 0;
  std::unique_ptr<EventXPathMatch> match_;
  bool reverse_ = false;
  bool queryOpen_ = false;
  std::size_t cursor_ = 0;
  // Kept between reads so that steady reading does not allocate for them.
  std::vector<std::uint32_t> indices_;
  std::vector<EvtxRecordXml> records_;
  std::u16string xml_;
  EventXmlDocument doc_;
  EventXmlFields fields_;
  ChannelStatistics statistics_;
};

}  // namespace

Result<std::unique_ptr<IEventChannel>> openEvtxChannel(const EventLogSource& source) {
  // A FIFO or a device named like a saved log would hold the scan's first read until a writer came, or
  // never end: refused first. A folder is left to the reader, which finds no event log in it.
  if (Status regular = sys::checkRegularFile(source.path, "EvtOpenLog");
      !regular && regular.error().kind == ErrorKind::NotRegularFile)
    return regular.error();
  const std::string path = utf16ToUtf8(source.path);
  EvtxChunkScan scan = scanEvtxChunks(path);
  auto file = EvtxReaderProcess::open(path, scan.paddedSize());
  if (!file) return file.error();
  if ((*file)->readPaddedCopy()) scan.damaged.back().wholeRecordsRead = true;
  return std::unique_ptr<IEventChannel>(
      std::make_unique<EvtxChannel>(source, std::move(*file), std::move(scan)));
}

}  // namespace qv
