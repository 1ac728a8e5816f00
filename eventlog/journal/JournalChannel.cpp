#include "eventlog/journal/JournalChannel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_map>

#include "core/base/Format.h"
#include "core/system/RegularFile.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/journal/JournalHandle.h"
#include "eventlog/journal/JournalRecordIds.h"
#include "eventlog/xml/EventXPathMatch.h"
#include "eventlog/xml/EventXmlRow.h"

namespace qv {
namespace {

constexpr std::size_t kJournalMaxBatch = 64;
constexpr std::size_t kJournalMaxExamined = 1'024;
constexpr std::uint32_t kJournalInvalidQuery = 15001;
constexpr std::int64_t kJournalNsPerMicro = 1'000;

bool isJournalFileName(std::string_view name) {
  return name.ends_with(".journal") || name.ends_with(".journal~");
}

// The journal files of a folder and of its subfolders one level down (a journal folder keeps each
// machine's files in a folder of its own), how many of them cannot be read, and how many the journal
// library leaves out of the folder because they are damaged (a file cut short by a copy or a crash).
struct FolderFiles {
  std::size_t found = 0;
  std::size_t unreadable = 0;
  std::size_t damaged = 0;
  std::optional<Error> firstDamage;
};

void countJournalFiles(const std::string& folder, int depth, FolderFiles& files) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode) && depth == 0) {
      countJournalFiles(path, 1, files);
    } else if (S_ISREG(info.st_mode) && isJournalFileName(name)) {
      ++files.found;
      if (::access(path.c_str(), R_OK) != 0) {
        ++files.unreadable;
      } else if (auto alone = JournalHandle::open(JournalPlace{false, {}, {path}}); !alone) {
        ++files.damaged;
        if (!files.firstDamage) files.firstDamage = alone.error();
      }
    }
  }
  ::closedir(dir);
}

class JournalChannel final : public IEventChannel {
 public:
  JournalChannel(EventLogSource source, JournalPlace place, std::unique_ptr<JournalHandle> query,
                 std::size_t unreadableFiles, std::size_t damagedFiles)
      : source_(std::move(source)),
        place_(std::move(place)),
        query_(std::move(query)),
        unreadableFiles_(unreadableFiles),
        damagedFiles_(damagedFiles) {
    channelName_ = source_.kind == EventLogSourceKind::Channel ? source_.channel : source_.path;
  }

  // The local journal and a folder of journal files are followed LIVE; one journal file given as a log
  // is read as it stands, like a saved log (it can still be subscribed to, which the tests of the
  // journal's change notice use).
  bool isLiveChannel() const override {
    return source_.kind == EventLogSourceKind::Channel || !place_.folder.empty();
  }
  void setFormatMessages(bool on) override { formatMessages_ = on; }
  // Each journal file of a folder numbers its entries on its own (a file another machine sent starts at
  // 1): lower numbers arriving say nothing about a clear.
  bool recordIdsInOneSequence() const override { return place_.folder.empty(); }

  Status query(std::u16string_view xpath, bool reverse) override {
    closeQuery();
    auto match = EventXPathMatch::compile(xpath);
    if (!match) return eventLogError(kJournalInvalidQuery, "EvtQuery");
    if (!(reverse ? query_->seekTail() : query_->seekHead())) return eventLogError(1, "EvtQuery");
    queryMatch_ = std::move(*match);
    reverse_ = reverse;
    queryOpen_ = true;
    bookmarkTaken_ = false;
    return {};
  }

  Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>& events, std::size_t max) override {
    if (!queryOpen_ || max == 0) return std::size_t{0};
    const std::size_t before = events.size();
    const std::size_t examined = readEntries(*query_, reverse_, queryMatch_.get(), events, max);
    if (events.size() > before) {
      if (!reverse_) {
        bookmark_ = lastCursor_;
      } else if (!bookmarkTaken_) {
        bookmark_ = firstCursor_;
        bookmarkTaken_ = true;
      }
    }
    return examined;
  }

  void closeQuery() override {
    queryOpen_ = false;
    queryMatch_.reset();
  }

  Status subscribe(std::u16string_view xpath, bool afterBookmark) override {
    closeSubscription();
    auto match = EventXPathMatch::compile(xpath);
    if (!match) return eventLogError(kJournalInvalidQuery, "EvtSubscribe");
    auto handle = JournalHandle::open(place_);
    if (!handle) return handle.error();
    // The change notification is set up before the first read, so that nothing written after it is missed.
    if ((*handle)->waitDescriptor() < 0) return eventLogError(1, "EvtSubscribe");
    if (afterBookmark && !bookmark_.empty()) {
      if (!(*handle)->seekCursor(bookmark_)) return eventLogError(kEventNotFoundCode, "EvtSubscribe");
    } else {
      // Positioned on the newest entry, so that the next step is the first new one.
      (*handle)->seekTail();
      (*handle)->step(true);
    }
    subscription_ = std::move(*handle);
    subscriptionMatch_ = std::move(*match);
    return {};
  }

  EventWaitHandle subscriptionEvent() const override {
    return subscription_ ? subscription_->waitDescriptor() : kNoEventWaitHandle;
  }

  Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>& events, std::size_t max) override {
    if (!subscription_ || max == 0) return std::size_t{0};
    subscription_->process();
    const std::size_t before = events.size();
    const std::size_t examined = readEntries(*subscription_, false, subscriptionMatch_.get(), events, max);
    if (events.size() > before) bookmark_ = lastCursor_;
    return examined;
  }

  void closeSubscription() override {
    subscription_.reset();
    subscriptionMatch_.reset();
  }

  Status formatMessages(std::span<const std::uint64_t> recordIds,
                        std::vector<EventMessage>& messages) override {
    for (std::uint64_t id : recordIds) {
      const std::int64_t start = steadyNowNs();
      EventMessage message;
      message.recordId = id;
      const Result<bool> read = readRecord(id);
      if (!read) {
        message.error = describeEventLogError(read.error(), &source_);
      } else if (!*read) {
        message.missing = true;
      } else {
        EventRow row;
        setEventRowMessage(row, eventFallbackMessage(fields_), false);
        message.message = std::move(row.message);
        message.fullLength = row.messageLength;
      }
      statistics_.messageMicros += static_cast<std::uint64_t>((steadyNowNs() - start) / kJournalNsPerMicro);
      messages.push_back(std::move(message));
    }
    return {};
  }

  Result<EventDetails> renderEvent(std::uint64_t recordId) override {
    const Result<bool> read = readRecord(recordId);
    if (!read) return read.error();
    if (!*read) return eventLogError(kEventNotFoundCode, "EvtSeek");
    EventDetails details;
    details.recordId = recordId;
    details.xml = xml_;
    details.message = fields_.renderedMessage;
    details.hasMessage = !details.message.empty();
    return details;
  }

  Result<std::optional<EventRow>> oldestEvent() override { return edgeEvent(false); }
  Result<std::optional<EventRow>> newestEvent() override { return edgeEvent(true); }
  ChannelStatistics statistics() const override { return statistics_; }

  std::u16string readNotice() const override {
    std::u16string notice;
    if (unreadableFiles_ != 0) {
      notice = format(u"{} journal {} of this folder could not be read (permission) and {} left out.",
                      formatThousands(unreadableFiles_), unreadableFiles_ == 1 ? u"file" : u"files",
                      unreadableFiles_ == 1 ? u"is" : u"are");
    }
    if (damagedFiles_ != 0) {
      if (!notice.empty()) notice += u' ';
      notice += format(u"{} journal {} of this folder {} damaged (cut short or corrupt) and left out.",
                       formatThousands(damagedFiles_), damagedFiles_ == 1 ? u"file" : u"files",
                       damagedFiles_ == 1 ? u"is" : u"are");
    }
    return notice;
  }

 private:
  // Reads up to min(max, 64) matching entries, at most 1,024 examined; returns how many were examined.
  std::size_t readEntries(JournalHandle& handle, bool backwards, const EventXPathMatch* match,
                          std::vector<ChannelEvent>& events, std::size_t max) {
    const std::size_t wanted = std::min(max, kJournalMaxBatch);
    std::size_t appended = 0;
    std::size_t examined = 0;
    while (appended < wanted && examined < kJournalMaxExamined && handle.step(backwards)) {
      ++examined;
      ChannelEvent event;
      if (!decode(handle, event, match)) continue;
      if (appended == 0) firstCursor_ = cursor_;
      lastCursor_ = cursor_;
      events.push_back(std::move(event));
      ++appended;
    }
    return examined;
  }

  bool decode(JournalHandle& handle, ChannelEvent& event, const EventXPathMatch* match) {
    const std::int64_t start = steadyNowNs();
    const bool read = readEntry(handle, cursor_);
    ++statistics_.eventsDecoded;
    statistics_.decodeMicros += static_cast<std::uint64_t>((steadyNowNs() - start) / kJournalNsPerMicro);
    if (!read) return false;
    cursors_[entry_.seqnum] = cursor_;
    if (match != nullptr && !match->matches(doc_)) return false;
    fillEventRow(fields_, event);
    event.readTime = preciseNow();
    if (formatMessages_)
      setEventRowMessage(event.row, eventFallbackMessage(fields_), false);
    else
      event.row.flags |= kEventMessagePending;
    return true;
  }

  bool readEntry(JournalHandle& handle, std::string& cursor) {
    if (!handle.read(entry_, cursor)) return false;
    if (!place_.folder.empty()) entry_.seqnum = recordIds_.recordId(cursor, entry_.seqnum);
    return parseCurrent();
  }

  bool parseCurrent() {
    journalEntryXml(entry_, channelName_, xml_);
    return parseEventXml(xml_, doc_) && eventSystemFields(doc_, fields_);
  }

  // The entry of a record id read again into xml_, doc_ and fields_: false when the journal no longer
  // holds it, an error when the journal cannot be opened to look.
  Result<bool> readRecord(std::uint64_t id) {
    const auto it = cursors_.find(id);
    if (it == cursors_.end()) return false;
    std::string cursor;
    // A handle sees the files of the folder as they were when it was opened: an entry of a file added
    // since (a followed folder) is looked for again in a handle opened anew.
    for (const bool fresh : {false, true}) {
      if (!lookup_ || fresh) {
        auto handle = JournalHandle::open(place_);
        if (!handle) return handle.error();
        lookup_ = std::move(*handle);
      }
      if (lookup_->seekCursor(it->second) && lookup_->read(entry_, cursor)) {
        if (!place_.folder.empty()) entry_.seqnum = recordIds_.recordId(cursor, entry_.seqnum);
        return parseCurrent();
      }
    }
    return false;
  }

  Result<std::optional<EventRow>> edgeEvent(bool newest) {
    auto handle = JournalHandle::open(place_);
    if (!handle) return handle.error();
    if (!(newest ? (*handle)->seekTail() : (*handle)->seekHead()) || !(*handle)->step(newest))
      return std::optional<EventRow>();
    ChannelEvent event;
    if (!decode(**handle, event, nullptr)) return std::optional<EventRow>();
    return std::optional<EventRow>(std::move(event.row));
  }

  EventLogSource source_;
  JournalPlace place_;
  std::u16string channelName_;
  std::unique_ptr<JournalHandle> query_;
  std::unique_ptr<JournalHandle> subscription_;
  std::unique_ptr<JournalHandle> lookup_;
  std::unique_ptr<EventXPathMatch> queryMatch_;
  std::unique_ptr<EventXPathMatch> subscriptionMatch_;
  std::size_t unreadableFiles_ = 0;
  std::size_t damagedFiles_ = 0;
  bool formatMessages_ = false;
  bool reverse_ = false;
  bool queryOpen_ = false;
  bool bookmarkTaken_ = false;
  std::string bookmark_;  // the cursor of the newest entry read so far
  std::string cursor_;
  std::string firstCursor_;
  std::string lastCursor_;
  // Record ids to cursors of the entries read, to find an entry again for its message or details.
  std::unordered_map<std::uint64_t, std::string> cursors_;
  JournalRecordIds recordIds_;
  JournalEntry entry_;
  std::u16string xml_;
  EventXmlDocument doc_;
  EventXmlFields fields_;
  ChannelStatistics statistics_;
};

}  // namespace

bool isJournalSource(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::Channel)
    return source.computer.empty() && equalsIgnoreCase(source.channel, kJournalChannelName);
  if (source.path.ends_with(u".journal")) return true;
  struct stat info {};
  return ::stat(utf16ToUtf8(source.path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isJournalFolderSource(const EventLogSource& source) {
  if (source.kind != EventLogSourceKind::LogFile || !source.computer.empty()) return false;
  struct stat info {};
  return ::stat(utf16ToUtf8(source.path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Result<std::unique_ptr<IEventChannel>> openJournalChannel(const EventLogSource& source) {
  if (!source.computer.empty()) return makeError(ErrorKind::Unsupported, kRemoteEventLogContext);
  JournalPlace place;
  std::size_t unreadable = 0;
  std::size_t damaged = 0;
  if (source.kind == EventLogSourceKind::LogFile) {
    place.local = false;
    const std::string path = utf16ToUtf8(source.path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
      return eventLogError(errno == EACCES ? kEventAccessDeniedCode : 2, "EvtOpenLog");
    if (S_ISDIR(info.st_mode)) {
      DIR* dir = ::opendir(path.c_str());
      if (dir == nullptr) return eventLogError(errno == EACCES ? kEventAccessDeniedCode : 2, "EvtOpenLog");
      ::closedir(dir);
      FolderFiles files;
      countJournalFiles(path, 0, files);
      // A folder whose every journal file is closed to this account is refused, not shown empty.
      if (files.found > 0 && files.unreadable == files.found)
        return eventLogError(kEventAccessDeniedCode, "EvtOpenLog");
      // Nothing of the folder can be read because its files are damaged: that is the answer, not an
      // empty log.
      if (files.damaged > 0 && files.unreadable + files.damaged == files.found) return *files.firstDamage;
      unreadable = files.unreadable;
      damaged = files.damaged;
      place.folder = path;
    } else {
      if (Status regular = sys::regularFileMode(info.st_mode, "EvtOpenLog"); !regular) return regular.error();
      if (::access(path.c_str(), R_OK) != 0)
        return eventLogError(errno == EACCES ? kEventAccessDeniedCode : 2, "EvtOpenLog");
      place.files.push_back(path);
    }
  }
  auto handle = JournalHandle::open(place);
  if (!handle) return handle.error();
  return std::unique_ptr<IEventChannel>(
      std::make_unique<JournalChannel>(source, std::move(place), std::move(*handle), unreadable, damaged));
}

}  // namespace qv
