// Event-log items of incidents, captured from journal files written for the tests with entries one second
// apart around the trigger: the events before it at once, those after it once the window has passed.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Error.h"
#include "core/text/utf/Utf.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "formats/probe/SourceProbe.h"
#include "incidents/report/IncidentReport.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/JournalFiles.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Clock values in these tests count ticks of 100 ns, so one second is ten million of them, while
// the capture windows passed to eventItem are in milliseconds.
constexpr std::int64_t kEventSecond = 10'000'000;
// A whole number of seconds, so the division below loses nothing: 13'400'000'000 - 11'644'473'600
// gives 1'755'526'400. That is what lets a test compare the time of the event in the trigger's
// second with kEventT exactly.
constexpr std::int64_t kEventT = 134'000'000'000'000'000;
// The trigger's second on the Unix clock the journal counts in.
constexpr std::uint64_t kUnixT = kEventT / kEventSecond - 11'644'473'600;

// Drives a capture from end to end without real waiting. A test writes the journal, calls fire()
// to open an incident, moves `now` and calls runNow(), then reads the result back from the store.
// Member order matters: `temp` comes first because the paths and the store are built from it, and
// `service` comes last so that it is destroyed before the store and the clock it uses.
struct EventCaptureFixture : ::testing::Test {
  test::TempFolder temp;
  std::string logPath = temp.path("app.log");
  std::string journalPath = temp.path("sys.journal");
  std::shared_ptr<IncidentStore> store =
      std::make_shared<IncidentStore>(temp.wide("Incidents"), 1000, 90, 1 << 30, nullptr);
  std::int64_t now = kEventT;
  std::unique_ptr<IncidentService> service;

  void SetUp() override {
    // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
    // `service` being set and app.log existing.
    if (test::journalRemoteProgram().empty()) GTEST_SKIP() << "systemd-journal-remote is not installed";
    ASSERT_TRUE(store->open());
    temp.write("app.log", "ready\nerror: disk full on sda\n");
    service = makeService(openEventLogChannel);
  }

  // The returned service reads `now` through the captured fixture pointer, so assigning to `now`
  // moves its clock at once. Calling this again gives a new service over the same store, which is
  // how the tests imitate a restart or swap the way event logs are opened.
  std::unique_ptr<IncidentService> makeService(EventChannelFactory channels) {
    CaptureEnvironment environment;
    environment.store = store;
    environment.eventChannels = std::move(channels);
    return std::make_unique<IncidentService>(
        environment, nullptr, [this] { return now; }, nullptr);
  }

  // `count` entries one second apart, the last `afterTrigger` of them after the trigger's second.
  void writeJournal(int count, int afterTrigger, std::size_t messageChars = 0) {
    std::vector<test::JournalTestEntry> entries;
    for (int i = 0; i < count; ++i) {
      std::string message = "event " + std::to_string(i);
      // Padding goes after the number, so a long message can still be recognised by its start.
      if (messageChars > message.size()) message += std::string(messageChars - message.size(), 'm');
      // Even entries are sshd with priority 3 and odd ones cron with priority 6, so provider and
      // level can be told from an event's number.
      entries.push_back({i % 2 == 0 ? "sshd" : "cron", i % 2 == 0 ? 3 : 6, message, 100});
    }
    // The start time is that of entry 0. With 10 entries and 4 after the trigger it is 5 seconds
    // before it, which puts event 5 in the trigger's own second and event 9 at +4 s.
    ASSERT_TRUE(test::writeJournalFile(journalPath, entries, kUnixT - (count - 1 - afterTrigger)));
  }

  // Needs app.log on disk, since the opened source and the probe are dereferenced unchecked.
  CaptureFile captureFile() {
    auto source = FileSource::open(utf8ToUtf16(logPath));
    auto probe = probeSource(**source, utf8ToUtf16(logPath), ProbeOptions{});
    CaptureFile file;
    file.path = utf8ToUtf16(logPath);
    file.name = u"app.log";
    file.identity = *(*source)->identity();
    file.generation = 1;
    file.encoding = probe->encoding;
    file.format = probe->context;
    return file;
  }

  // Raises the alert for the log line SetUp wrote and returns the id of the incident. Rule number,
  // path, file identity and generation are given the same values in the definition, the event and
  // the capture file, so all three describe one file.
  std::u16string fire(std::vector<CaptureItem> items) {
    AlertDefinition definition = test::diskFullAlert(7, utf8ToUtf16(logPath));
    definition.capture = std::move(items);
    AlertEvent event;
    event.rule = 7;
    event.ruleName = u"Disk full";
    event.count = 1;
    // In "ready\nerror: disk full on sda\n" this is byte 13: 6 for the first line and 7 for
    // "error: ". The length of 9 covers "disk full".
    event.location.offset = temp.read("app.log").find("disk full");
    event.location.length = 9;
    event.location.time = now;
    event.location.fileGeneration = 1;
    event.location.fileIdentity = captureFile().identity;
    return service->onAlert(definition, event, captureFile(), 0, nullptr);
  }

  CaptureItem eventItem(std::int64_t beforeMs, std::int64_t afterMs) const {
    CaptureItem item;
    item.kind = CaptureKind::eventLog;
    item.path = utf8ToUtf16(journalPath);
    item.beforeMs = beforeMs;
    item.afterMs = afterMs;
    return item;
  }

  // One runDue call does only part of the work, so it is repeated with the clock standing still.
  // Whatever is still unfinished afterwards is waiting for `now` to move.
  void runNow() {
    for (int i = 0; i < 20; ++i) service->runDue(now);
  }

  // Returns the events in payload order and passes over lines of other kinds. A failed read is
  // reported with EXPECT, because ASSERT cannot be used in a function that returns a value, and
  // then yields an empty list.
  std::vector<KeptEvent> keptEvents(const std::u16string& id, const std::u16string& payload) {
    std::vector<KeptEvent> events;
    auto lines = store->readPayloadRecords(id, payload, 0, 10'000, 1 << 24);
    EXPECT_TRUE(lines);
    if (lines)
      for (const PayloadLine& line : lines->lines)
        if (const auto* event = std::get_if<KeptEvent>(&line.content)) events.push_back(*event);
    return events;
  }
};

std::vector<std::u16string> messagesOf(const std::vector<KeptEvent>& events) {
  std::vector<std::u16string> messages;
  for (const KeptEvent& event : events) messages.push_back(event.message);
  return messages;
}

TEST_F(EventCaptureFixture, KeepsTheEventsAroundTheTriggerAndShowsThemInItsDetails) {
  writeJournal(10, 4);  // events 0..9 at -5 s .. +4 s
  // The window runs from -3 s to +2 s with both ends included, which selects events 2 to 7.
  const std::u16string id = fire({eventItem(3'000, 2'000)});
  ASSERT_FALSE(id.empty());
  runNow();
  // The part before the trigger waits in its pre file until the window after it has passed.
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->state, IncidentState::capturing);
  EXPECT_EQ(occurrence->items[0].state, ItemState::capturing);
  EXPECT_EQ(occurrence->items[0].payload, u"item-1.pre.jsonl");
  // Events 2 to 5: the one in the trigger's own second belongs to the part before.
  EXPECT_EQ(occurrence->items[0].events, 4u);
  // The window ended at +2 s, yet one second later the incident must still be open. It is finished
  // by +4 s, so the capture leaves some time for late entries.
  now = kEventT + 3 * kEventSecond;
  runNow();
  EXPECT_EQ(store->find(id)->state, IncidentState::capturing);
  now = kEventT + 4 * kEventSecond;
  runNow();

  occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->state, IncidentState::complete);
  const OccurrenceItem& item = occurrence->items.at(0);
  EXPECT_EQ(item.state, ItemState::complete) << utf16ToUtf8(item.reason);
  EXPECT_EQ(item.source.name, u"sys.journal");
  EXPECT_EQ(item.source.path, utf8ToUtf16(journalPath));
  EXPECT_EQ(item.events, 6u);
  EXPECT_EQ(item.payload, u"item-1.jsonl");
  // Once both parts are in the final payload, the pre file must be gone.
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/" + utf16ToUtf8(id) + "/item-1.pre.jsonl")));
  const std::vector<KeptEvent> events = keptEvents(id, item.payload);
  EXPECT_EQ(messagesOf(events), (std::vector<std::u16string>{u"event 2", u"event 3", u"event 4", u"event 5",
                                                             u"event 6", u"event 7"}));
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3].time, kEventT);
  EXPECT_EQ(events[3].provider, u"cron");
  EXPECT_EQ(events[2].level, 2);  // PRIORITY 3 is an error

  const std::u16string details = incidentDetailText(*store, id);
  EXPECT_NE(details.find(u"     kept: 6 events ("), std::u16string::npos) << utf16ToUtf8(details);
  EXPECT_NE(details.find(u"     files: item-1 sys.journal.txt, item-1.jsonl"), std::u16string::npos);
  EXPECT_NE(details.find(u"  Error        sshd  0  event 4\r\n"), std::u16string::npos)
      << utf16ToUtf8(details);
}

TEST_F(EventCaptureFixture, ALogThatCannotBeReadLeavesTheItemUnavailable) {
  writeJournal(3, 0);
  struct Case {
    EventChannelFactory channels;
    std::string path;
    std::u16string reasonStart;
  };
  const std::vector<Case> cases = {
      {{}, journalPath, u"event logs cannot be read here"},
      {[](const EventLogSource&) -> Result<std::unique_ptr<IEventChannel>> {
         return makeError(ErrorKind::AccessDenied, "openEventChannel");
       },
       journalPath, u""},
      {openEventLogChannel, temp.path("gone.journal"), u""},
  };
  for (const Case& entry : cases) {
    service = makeService(entry.channels);
    // With nothing asked for after the trigger, the item can be settled without moving the clock.
    CaptureItem item = eventItem(60'000, 0);
    item.path = utf8ToUtf16(entry.path);
    const std::u16string id = fire({item});
    runNow();
    auto occurrence = store->readOccurrenceManifest(id);
    ASSERT_TRUE(occurrence);
    // An unreadable log still leaves a finished incident, marked partial, with the reason on the
    // item and no payload.
    EXPECT_EQ(occurrence->state, IncidentState::partial);
    EXPECT_EQ(occurrence->items[0].state, ItemState::unavailable) << entry.path;
    EXPECT_FALSE(occurrence->items[0].reason.empty());
    EXPECT_TRUE(occurrence->items[0].reason.starts_with(entry.reasonStart))
        << utf16ToUtf8(occurrence->items[0].reason);
    EXPECT_TRUE(occurrence->items[0].payload.empty());
  }
}

// Beyond 1 MiB before the trigger the events nearest it are kept and the item says where it was cut.
TEST_F(EventCaptureFixture, EventsBeyondTheLimitKeepThoseNearestTheTrigger) {
  writeJournal(300, 0, 4'000);
  // The hour before the trigger covers all 300 events, the oldest being at -299 s, so only the
  // size limit can cut any. The second after it holds no events but makes the limit for items with
  // an after part apply.
  const std::u16string id = fire({eventItem(3'600'000, 1'000)});
  runNow();
  now = kEventT + 3 * kEventSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  const OccurrenceItem& item = occurrence->items.at(0);
  EXPECT_EQ(item.state, ItemState::partial);
  EXPECT_NE(item.reason.find(u"the events were cut at "), std::u16string::npos) << utf16ToUtf8(item.reason);
  EXPECT_LE(item.bytes, OccurrenceCapture::kBeforeLimitWithAfter);
  const std::vector<KeptEvent> events = keptEvents(id, item.payload);
  ASSERT_GT(events.size(), 200u);
  // At 4'000 characters a message, 300 events need at least 1'200'000 bytes, more than the
  // 1'048'576 of 1 MiB, so some must be missing.
  ASSERT_LT(events.size(), 300u);
  EXPECT_EQ(item.events, events.size());
  // The newest event survives, which shows that the cut was made at the old end.
  EXPECT_TRUE(events.back().message.starts_with(u"event 299"));
  EXPECT_EQ(events.back().time, kEventT);
  EXPECT_LT(events.front().time, events.back().time);
}

// Varnek stopped before the items were read: the event log still holds what happened and is read in
// full, while a file item that was still waiting cannot be any more.
TEST_F(EventCaptureFixture, AResumedCaptureReadsAPendingEventItemInFull) {
  // Events 0 to 5 lie at -3 s to +2 s, so the window of 2 s before and 1 s after selects events 1
  // to 4.
  writeJournal(6, 2);
  CaptureItem records;
  records.recordsBefore = 1;
  const std::u16string id = fire({records, eventItem(2'000, 1'000)});
  // Calling runNow() here would go on to read the items and leave nothing pending to resume.
  service->runDue(now);  // only the start: both items are still Pending on disk
  ASSERT_EQ(store->readOccurrenceManifest(id)->items[1].state, ItemState::pending);
  // The assignment destroys the first service, and the new one knows of the incident only through
  // the store.
  service = makeService(openEventLogChannel);
  EXPECT_EQ(service->resumeUnfinished(nullptr), 1u);
  now = kEventT + 10 * kEventSecond;
  runNow();

  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->items[0].state, ItemState::unavailable);
  EXPECT_EQ(occurrence->items[0].reason, u"Varnek stopped before this evidence was captured");
  EXPECT_EQ(occurrence->items[1].state, ItemState::complete) << utf16ToUtf8(occurrence->items[1].reason);
  EXPECT_EQ(messagesOf(keptEvents(id, occurrence->items[1].payload)),
            (std::vector<std::u16string>{u"event 1", u"event 2", u"event 3", u"event 4"}));
  // One lost item is enough to make the whole incident partial, even though the event item is
  // complete.
  EXPECT_EQ(occurrence->state, IncidentState::partial);
}

}  // namespace
}  // namespace qv
