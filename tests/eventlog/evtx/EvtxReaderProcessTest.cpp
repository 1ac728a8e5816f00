#include "eventlog/evtx/EvtxReaderProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>

#include <string>

#include "core/base/AddressSanitizer.h"
#include "core/text/utf/Utf.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/evtx/EvtxReaderLimits.h"
#include "eventlog/range/EventWindowRead.h"
#include "eventlog/session/EventLogSession.h"
#include "eventlog/texts/EventRowTexts.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr std::u16string_view kDamagedOrTooLarge = u"the event log is damaged or too large to read: ";

EventLogSource savedLogAt(const std::string& path) {
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = utf8ToUtf16(path);
  return source;
}

// The error the first read of the log gives, whether at its opening or at its query.
std::optional<Error> firstError(const EventLogSource& source) {
  auto channel = openEvtxChannel(source);
  if (!channel) return channel.error();
  if (auto queried = (*channel)->query(u"*", true); !queried) return queried.error();
  std::vector<ChannelEvent> events;
  if (auto got = (*channel)->nextFromQuery(events, 64); !got) return got.error();
  return std::nullopt;
}

// Puts a stand-in for the reader in place for one test.
class ReaderStandIn {
 public:
  ReaderStandIn() : saved_(evtxReaderExecutable()) {}
  ~ReaderStandIn() { setEvtxReaderExecutable(saved_); }
  void script(const test::TempFolder& folder, const std::string& body) {
    const std::string path = folder.write("reader.sh", "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0700);
    setEvtxReaderExecutable(path);
  }

 private:
  std::string saved_;
};

TEST(EvtxReaderProcessTest, AHostileLogBecomesItsErrorAndOtherLogsReadOn) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::string hostile = test::sharedFixture("evtx/hostile/template-values.evtx");
  auto other = openEvtxChannel(savedLogAt(test::sharedFixture("evtx/sysmon.evtx")));
  ASSERT_TRUE(other);

  const EventLogSource source = savedLogAt(hostile);
  auto channel = openEvtxChannel(source);
  std::optional<Error> failure;
  if (!channel) {
    failure = channel.error();
  } else if (auto queried = (*channel)->query(u"*", true); !queried) {
    failure = queried.error();
    // A reader gone stays gone: every later call answers with the same error.
    EXPECT_EQ((*channel)->renderEvent(1).error(), *failure);
    EXPECT_EQ((*channel)->newestEvent().error(), *failure);
  }
  // Where the library fails its allocations cleanly (an optimised build under the reader's limits) the log
  // is read around what it could not read; where it runs away or crashes, the reader's error ends it.
  if (failure) {
    EXPECT_EQ(describeEventLogError(*failure, &source).rfind(kDamagedOrTooLarge, 0), 0u)
        << utf16ToUtf8(describeEventLogError(*failure, &source));
  } else {
    EXPECT_FALSE((*channel)->readNotice().empty()) << "the hostile log read as if it were sound";
  }

  std::vector<ChannelEvent> events;
  ASSERT_TRUE((*other)->query(u"*", false));
  while (true) {
    const auto got = (*other)->nextFromQuery(events, 64);
    ASSERT_TRUE(got);
    if (*got == 0) break;
  }
  EXPECT_EQ(events.size(), 358u);
}

// Readers that die, break the framing or claim what cannot be: each ends in its own reason. A reader that
// broke the framing is killed, not waited for (each sleeps long past the test's time limit).
TEST(EvtxReaderProcessTest, AReaderThatFailsGivesItsReason) {
  test::TempFolder folder;
  const std::string log = folder.write("any.evtx", "ElfFile");
  // Opened: type 2, length 13, then code 0, a record count and the padded flag.
  const std::string opened = "printf '\\002\\000\\000\\000\\015\\000\\000\\000\\000\\000\\000\\000";
  const std::string malformed = "its reader gave a malformed answer";
  struct Case {
    std::string script;  // empty: no reader to start
    std::string reason;
  };
  const Case cases[] = {
      // Nothing was read: the log is not called damaged.
      {"", "the event log could not be read: its reader could not be started"},
      {"exit 5",
       "the event log could not be read: libevtx.so.1, the library that reads saved event logs, is not "
       "installed or cannot be used"},
      {"exit 7", "its reader stopped with exit code 7"},
      {"kill -SEGV $$", "its reader stopped on signal 11"},
      {"printf 'garbage!' >&3; exec sleep 600", malformed},
      {"printf '\\002\\000\\000\\000\\377\\377\\377\\377' >&3; exec sleep 600", malformed},
      // 2^40 records.
      {opened + "\\000\\000\\000\\000\\000\\001\\000\\000\\000' >&3; exec sleep 600", malformed},
      // One record, then a batch of identifiers that starts past it.
      {opened + "\\001\\000\\000\\000\\000\\000\\000\\000\\000" +
           "\\004\\000\\000\\000\\015\\000\\000\\000\\005\\000\\000\\000" +
           "\\001\\001\\000\\000\\000\\000\\000\\000\\000' >&3; exec sleep 600",
       malformed},
  };
  ReaderStandIn standIn;
  for (const Case& c : cases) {
    if (c.script.empty())
      setEvtxReaderExecutable(folder.path("missing-reader"));
    else
      standIn.script(folder, c.script);
    const auto failure = firstError(savedLogAt(log));
    ASSERT_TRUE(failure) << c.script;
    const std::string said = utf16ToUtf8(describeEventLogError(*failure));
    if (c.reason.starts_with("the event log could not be read: "))
      EXPECT_EQ(said, c.reason) << c.script;
    else
      EXPECT_EQ(said, utf16ToUtf8(kDamagedOrTooLarge) + c.reason) << c.script;
  }
}

// Every event of the log, newest first; none when a read fails.
std::vector<ChannelEvent> allEvents(IEventChannel& channel) {
  std::vector<ChannelEvent> events;
  if (!channel.query(u"*", true)) return {};
  while (true) {
    const auto got = channel.nextFromQuery(events, 64);
    if (!got) return {};
    if (*got == 0) return events;
  }
}

// Read in this process (as the command-line front reads a small log), every log reads as its reader
// process reads it: the same events, XML, notice and refusals.
TEST(EvtxReaderProcessTest, ALogReadInThisProcessReadsAsItsReaderDoes) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  struct Read {
    std::vector<ChannelEvent> events;
    std::u16string notice;
    std::optional<Error> refusal;
  };
  const auto readLog = [](const std::string& path, bool inProcess) {
    setEvtxReaderInProcess(inProcess);
    Read read;
    if (auto channel = openEvtxChannel(savedLogAt(path))) {
      (*channel)->setKeepXml(true);
      read.events = allEvents(**channel);
      read.notice = (*channel)->readNotice();
    } else {
      read.refusal = channel.error();
    }
    setEvtxReaderInProcess(false);
    return read;
  };
  const test::TempFolder folder;
  std::vector<std::string> logs = {folder.write("not-a-log.evtx", "plain text, no saved log")};
  for (const char* name : {"Application_no_crc32.evtx", "Security_short_selected.evtx",
                           "new-user-security.evtx", "sample_with_a_bad_chunk_magic.evtx", "sysmon.evtx"})
    logs.push_back(test::sharedFixture(std::string("evtx/") + name));
  for (const std::string& log : logs) {
    const Read there = readLog(log, false);
    const Read here = readLog(log, true);
    EXPECT_EQ(here.refusal, there.refusal) << log;
    EXPECT_EQ(here.notice, there.notice) << log;
    ASSERT_EQ(here.events.size(), there.events.size()) << log;
    for (std::size_t i = 0; i < here.events.size(); ++i) {
      EXPECT_EQ(here.events[i].row.recordId, there.events[i].row.recordId) << log << " event " << i;
      EXPECT_EQ(here.events[i].xml, there.events[i].xml) << log << " event " << i;
    }
    EXPECT_TRUE(here.refusal || !here.events.empty()) << log;
  }
}

// A kept reader reads each next log as a new one would, whatever it read before.
TEST(EvtxReaderProcessTest, AKeptReaderReadsEachNextLogWhole) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::pair<const char*, std::size_t> logs[] = {{"sample_with_a_bad_chunk_magic.evtx", 267},
                                                      {"sysmon.evtx", 358},
                                                      {"sample_with_a_bad_chunk_magic.evtx", 267},
                                                      {"sysmon.evtx", 358}};
  for (const auto& [name, count] : logs) {
    auto channel = openEvtxChannel(savedLogAt(test::sharedFixture(std::string("evtx/") + name)));
    ASSERT_TRUE(channel) << name;
    const std::vector<ChannelEvent> events = allEvents(**channel);
    EXPECT_EQ(events.size(), count) << name;
  }
}

// The XML the reader keeps from its identifier pass is the XML it would read again later: each event's
// first rendering (kept) and its second (read anew) agree, for a sound log and one with a damaged chunk.
TEST(EvtxReaderProcessTest, KeptEventXmlIsTheXmlReadAgain) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  for (const char* name : {"sysmon.evtx", "sample_with_a_bad_chunk_magic.evtx"}) {
    auto channel = openEvtxChannel(savedLogAt(test::sharedFixture(std::string("evtx/") + name)));
    ASSERT_TRUE(channel) << name;
    const std::vector<ChannelEvent> events = allEvents(**channel);
    ASSERT_FALSE(events.empty()) << name;
    auto fresh = openEvtxChannel(savedLogAt(test::sharedFixture(std::string("evtx/") + name)));
    ASSERT_TRUE(fresh) << name;
    for (const ChannelEvent& event : events) {
      const auto kept = (*fresh)->renderEvent(event.row.recordId);
      const auto again = (*fresh)->renderEvent(event.row.recordId);
      ASSERT_TRUE(kept && again) << name << " record " << event.row.recordId;
      EXPECT_EQ(kept->xml, again->xml) << name << " record " << event.row.recordId;
      EXPECT_FALSE(kept->xml.empty()) << name << " record " << event.row.recordId;
    }
  }
}

// The reader that comes with the program: beside it in a build tree, under libexec when installed, and
// the program itself when there is none.
// The memory a read in this process may take is counted from what is mapped now, and both limits are
// put back after it.
TEST(EvtxReaderProcessTest, ALimitedReadHereCountsFromWhatIsMappedAndIsPutBack) {
  rlimit cpuBefore{};
  rlimit memoryBefore{};
  ASSERT_EQ(::getrlimit(RLIMIT_CPU, &cpuBefore), 0);
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &memoryBefore), 0);
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  ASSERT_TRUE(statm >> pages);
  const std::uint64_t mapped = pages * 4096;

  // Nothing may end the test between here and the limits' restoring.
  const EvtxKeptLimits kept = applyEvtxReadLimitsHere(5);
  rlimit cpu{};
  rlimit memory{};
  EXPECT_EQ(::getrlimit(RLIMIT_CPU, &cpu), 0);
  EXPECT_EQ(::getrlimit(RLIMIT_AS, &memory), 0);
  if (cpuBefore.rlim_cur == RLIM_INFINITY) {
    EXPECT_TRUE(kept.cpuSet);
    EXPECT_NE(cpu.rlim_cur, RLIM_INFINITY);
  }
  EXPECT_EQ(cpu.rlim_max, cpuBefore.rlim_max);
  if (kAddressSanitizer) {
    // The sanitizer's shadow takes more address space than any such limit: its allocator counts instead.
    EXPECT_FALSE(kept.memorySet);
  } else if (memoryBefore.rlim_cur == RLIM_INFINITY) {
    EXPECT_TRUE(kept.memorySet);
    constexpr std::uint64_t kAllowance = kEvtxReaderMemoryMiB << 20;
    // What this process maps changes a little between the two looks; the test executable alone maps
    // more than that.
    constexpr std::uint64_t kSlack = 16u << 20;
    EXPECT_GT(mapped, kSlack);
    EXPECT_GE(memory.rlim_cur + kSlack, mapped + kAllowance);
    EXPECT_LE(memory.rlim_cur, mapped + kAllowance + kSlack);
    EXPECT_EQ(memory.rlim_max, memoryBefore.rlim_max);
  }

  restoreEvtxReadLimits(kept);
  ASSERT_EQ(::getrlimit(RLIMIT_CPU, &cpu), 0);
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &memory), 0);
  EXPECT_EQ(cpu.rlim_cur, cpuBefore.rlim_cur);
  EXPECT_EQ(memory.rlim_cur, memoryBefore.rlim_cur);
}

TEST(EvtxReaderProcessTest, TheReaderExecutableIsFoundBesideOrUnderLibexec) {
  const test::TempFolder folder;
  std::filesystem::create_directories(folder.path("build"));
  std::filesystem::create_directories(folder.path("usr/bin"));
  std::filesystem::create_directories(folder.path("usr/libexec/varnek"));
  const auto executable = [&](const std::string& name) {
    const std::string path = folder.write(name, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const std::string built = executable("build/varnek");
  const std::string builtReader = executable("build/varnek-evtx-reader");
  EXPECT_EQ(evtxReaderBeside(built), builtReader);

  const std::string installed = executable("usr/bin/varnek");
  const std::string installedReader = executable("usr/libexec/varnek/varnek-evtx-reader");
  EXPECT_EQ(evtxReaderBeside(installed), installedReader);

  // A reader that cannot be run is passed over: the program reads with its own reader role.
  ::chmod(installedReader.c_str(), 0644);
  EXPECT_EQ(evtxReaderBeside(installed), installed);
}

// The readers this process started and has not yet reaped.
std::vector<pid_t> childReaders() {
  std::vector<pid_t> readers;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.find(") ") == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(") ") + 2));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == ::getpid() && state != 'Z')
      readers.push_back(std::stoi(entry.path().filename().string()));
  }
  return readers;
}

TEST(EvtxReaderProcessTest, AKeptReaderEndedFromOutsideIsReplaced) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const EventLogSource source = savedLogAt(test::sharedFixture("evtx/new-user-security.evtx"));
  ASSERT_TRUE(openEvtxChannel(source));  // closed at once: its reader is kept
  const std::vector<pid_t> kept = childReaders();
  ASSERT_FALSE(kept.empty());
  for (const pid_t pid : kept) ::kill(pid, SIGKILL);

  auto channel = openEvtxChannel(source);
  ASSERT_TRUE(channel) << channel.error();
  ASSERT_TRUE((*channel)->query(u"*", false));
  std::vector<ChannelEvent> events;
  const auto got = (*channel)->nextFromQuery(events, 64);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(events.size(), 4u);
}

// A reader gone after the first read (killed here) is the cause each second read gives, where the user
// looks: the event's details, its Message cell in the tab ("could not be read: ..."), and each event
// of a range read (the MCP query tool, alert capture, evidence), never an empty message.
TEST(EvtxReaderProcessTest, AReaderGoneAfterTheFirstReadIsTheCauseOfEverySecondRead) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const EventLogSource source = savedLogAt(test::sharedFixture("evtx/Security_short_selected.evtx"));
  const std::u16string cause =
      u"the event log is damaged or too large to read: its reader stopped on signal 9";
  const auto killReaders = [] {
    for (const pid_t pid : childReaders()) ::kill(pid, SIGKILL);
  };

  auto channel = openEvtxChannel(source);
  ASSERT_TRUE(channel);
  const std::vector<ChannelEvent> events = allEvents(**channel);
  ASSERT_EQ(events.size(), 7u);
  killReaders();
  const auto details = (*channel)->renderEvent(events[0].row.recordId);
  ASSERT_FALSE(details);
  EXPECT_EQ(describeEventLogError(details.error(), &source), cause);
  std::vector<EventMessage> messages;
  const std::uint64_t id = events[0].row.recordId;
  EXPECT_FALSE((*channel)->formatMessages(std::span(&id, 1), messages));

  // The tab: its history read with no message formatted yet, then the reader is gone.
  std::mutex mutex;
  std::condition_variable woken;
  EventLogOptions options;
  options.history.kind = static_cast<std::uint8_t>(EventHistoryKind::All);
  options.monitoring = false;
  options.messageBudget = 0;
  auto session = EventLogSession::create(
      3, source, options, [](const EventLogSource& s) { return openEvtxChannel(s); },
      [&](std::uint32_t) { woken.notify_all(); });
  const auto pollUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      session->poll();
      if (done()) return true;
      std::unique_lock lock(mutex);
      woken.wait_for(lock, std::chrono::milliseconds(20));
    }
    return false;
  };
  const EventRowsShared& rows = *session->rows();
  ASSERT_TRUE(pollUntil([&] { return session->state() == EventLogState::History && rows.count() == 7; }));
  killReaders();
  session->requestAllMessages();
  ASSERT_TRUE(pollUntil([&] { return rows.pendingMessages() == 0; }));
  // The reader formats one message before it is asked (its least budget); every other row says why it
  // has none.
  std::size_t unread = 0;
  for (std::uint64_t i = 0; i < rows.count(); ++i) {
    const std::u16string cell = eventMessageCell(rows.row(i));
    EXPECT_FALSE(cell.empty()) << i;
    if (cell == u"could not be read: " + cause) ++unread;
  }
  EXPECT_GE(unread, rows.count() - 1);
  session->requestDetails(rows.row(0).recordId);
  ASSERT_TRUE(pollUntil([&] { return !session->detailsPending(); }));
  EXPECT_EQ(session->detailsError(), u"could not be read: " + cause);
  session.reset();

  // A range read whose reader goes between the events and their messages.
  class KilledBeforeMessages final : public IEventChannel {
   public:
    KilledBeforeMessages(std::unique_ptr<IEventChannel> inner, std::function<void()> kill)
        : inner_(std::move(inner)), kill_(std::move(kill)) {}
    bool isLiveChannel() const override { return false; }
    void setFormatMessages(bool on) override { inner_->setFormatMessages(on); }
    Status query(std::u16string_view x, bool r) override { return inner_->query(x, r); }
    Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>& e, std::size_t m) override {
      return inner_->nextFromQuery(e, m);
    }
    void closeQuery() override { inner_->closeQuery(); }
    Status subscribe(std::u16string_view x, bool a) override { return inner_->subscribe(x, a); }
    EventWaitHandle subscriptionEvent() const override { return kNoEventWaitHandle; }
    Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>&, std::size_t) override { return 0; }
    void closeSubscription() override {}
    Status formatMessages(std::span<const std::uint64_t> ids, std::vector<EventMessage>& m) override {
      kill_();
      return inner_->formatMessages(ids, m);
    }
    Result<EventDetails> renderEvent(std::uint64_t id) override { return inner_->renderEvent(id); }
    Result<std::optional<EventRow>> oldestEvent() override { return inner_->oldestEvent(); }
    Result<std::optional<EventRow>> newestEvent() override { return inner_->newestEvent(); }
    ChannelStatistics statistics() const override { return inner_->statistics(); }

   private:
    std::unique_ptr<IEventChannel> inner_;
    std::function<void()> kill_;
  };
  const EventChannelFactory factory = [&](const EventLogSource& s) -> Result<std::unique_ptr<IEventChannel>> {
    auto opened = openEvtxChannel(s);
    if (!opened) return opened.error();
    return std::unique_ptr<IEventChannel>(
        std::make_unique<KilledBeforeMessages>(std::move(*opened), killReaders));
  };
  const std::int64_t hour = 3'600LL * 10'000'000;
  const EventQueryResult read =
      readEventWindow(factory, source.path, EventFilter{}, events.back().row.timeCreated - hour,
                      events.front().row.timeCreated + hour, true, 100, nullptr);
  ASSERT_TRUE(read.readError.empty()) << utf16ToUtf8(read.readError);
  ASSERT_EQ(read.events.size(), 7u);
  for (const CapturedEvent& event : read.events) EXPECT_EQ(event.messageError, cause);
}

}  // namespace
}  // namespace qv
