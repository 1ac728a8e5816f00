/*
 * Runs the alert history against real files in a temporary folder. Records are appended in the
 * background, so a test calls waitIdle before it looks at the file, and most tests then open a
 * second history on the same path to see what a restart would find. Covered are torn lines, a
 * writer killed midway, the choice between acknowledgement lines and a rewrite, compaction, and a
 * path that cannot be written.
 */
#include "alerts/history/AlertHistory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "core/time/TimeValue.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The id stays unset here; recordAlert returns the one to look the record up by. Different offsets
// tell otherwise equal events apart.
AlertHistoryRecord eventAt(std::uint64_t offset, std::uint32_t rule = 7) {
  AlertHistoryRecord record;
  record.rule = rule;
  record.ruleName = u"Disk full";
  record.utc = preciseNow();
  record.path = u"/var/log/app.log";
  record.fileIdentity.volumeSerial = 1;
  record.fileIdentity.fileId[0] = 2;
  record.offset = offset;
  record.length = 9;
  record.preview = u"disk full";
  return record;
}

// The limit lies far above the 10'200 events the killed writer can leave, so the size of the
// result counts all of them.
AlertHistoryFilter everything() {
  AlertHistoryFilter filter;
  filter.limit = 1'000'000;
  return filter;
}

// The "state" folder is not created here: the history has to make it on its first write.
AlertHistoryOptions optionsFor(const test::TempFolder& folder, std::uint64_t maxRecords = 10'000) {
  AlertHistoryOptions options;
  options.path = folder.wide("state/alerts.jsonl");
  options.maxRecords = maxRecords;
  return options;
}

std::size_t countOf(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(AlertHistoryTest, EventsAndTheirAcknowledgementSurviveARestart) {
  test::TempFolder folder;
  // Kept outside the block, since the ids must outlive the first history. That block ends without
  // waitIdle, so closing a history has to write out what is still queued.
  std::uint64_t read = 0;
  std::uint64_t unread = 0;
  {
    AlertHistory history(optionsFor(folder));
    ASSERT_TRUE(history.load());  // no file and no folder yet
    read = history.recordAlert(eventAt(100));
    unread = history.recordAlert(eventAt(50));
    history.markRead(read);
    EXPECT_EQ(history.readRecordAt(unread)->preview, u"disk full");
  }
  AlertHistory history(optionsFor(folder));
  ASSERT_TRUE(history.load());
  EXPECT_EQ(history.unreadCount(), 1u);
  const auto newestFirst = history.query({});
  ASSERT_EQ(newestFirst.size(), 2u);
  EXPECT_EQ(newestFirst[0].id, unread);
  EXPECT_FALSE(newestFirst[0].acked);
  EXPECT_TRUE(newestFirst[1].acked);
  EXPECT_EQ(history.textAt(newestFirst[0].path), u"/var/log/app.log");
  const auto back = history.readRecordAt(read);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->acked);
  EXPECT_EQ(back->offset, 100u);
  EXPECT_EQ(history.entriesForFile(eventAt(0).fileIdentity).front().id, unread);  // by offset
  AlertHistoryFilter filter;
  filter.unreadOnly = true;
  // The filter text is matched against the path without regard to case; unreadOnly then leaves one
  // of the two events.
  filter.text = u"APP.LOG";
  EXPECT_EQ(history.query(filter).size(), 1u);
}

TEST(AlertHistoryTest, ATornLastLineIsSkippedAndNeverJoinsTheNextLine) {
  test::TempFolder folder;
  std::string good;
  {
    AlertHistory history(optionsFor(folder));
    history.recordAlert(eventAt(1));
    history.waitIdle();
    good = folder.read("state/alerts.jsonl");
  }
  // A write cut short: half a line without its line end.
  folder.write("state/alerts.jsonl", good + good.substr(0, good.size() / 2));
  {
    // Appending without a load first: the new line starts on a line of its own.
    AlertHistory history(optionsFor(folder));
    history.recordAlert(eventAt(2));
  }
  AlertHistory history(optionsFor(folder));
  ASSERT_TRUE(history.load());
  EXPECT_EQ(history.badLineCount(), 1u);
  EXPECT_EQ(history.query({}).size(), 2u);
  history.waitIdle();  // the load asked for a compaction, which drops the torn line
  EXPECT_EQ(countOf(folder.read("state/alerts.jsonl"), "\n"), 2u);
  AlertHistory again(optionsFor(folder));
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.badLineCount(), 0u);
  EXPECT_EQ(again.query({}).size(), 2u);
}

TEST(AlertHistoryTest, AProcessKilledWhileWritingLeavesAReadableHistory) {
  test::TempFolder folder;
  constexpr std::uint64_t kOnDisk = 200;   // written before the writer says so
  constexpr std::uint64_t kMore = 10'000;  // appended while the kill comes
  // A cap above all the writer appends: the kill lands among appends (or after the last one), never in
  // a compaction that a reload would repeat.
  const AlertHistoryOptions options = optionsFor(folder, 1'000'000);
  int ready[2];  // the writer says its first lines are on disk
  int hold[2];   // the writer, done, waits for its end here and never outlives the test
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
  // The child creates its history after the fork, because fork copies only the calling thread and
  // a history made earlier would lack any thread of its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Each side closes the pipe ends it does not use. Otherwise the parent's read would not see the
  // end of the pipe if the child died early, and the child's read on hold would not end when the
  // parent goes away.
  if (child == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    AlertHistory history(options);
    for (std::uint64_t i = 0; i < kOnDisk; ++i) history.recordAlert(eventAt(i));
    history.waitIdle();
    const char byte = 1;
    // _exit leaves at once, so the child runs neither the test framework's exit code nor the
    // destructors copied from the parent.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (std::uint64_t i = kOnDisk; i < kOnDisk + kMore; ++i) history.recordAlert(eventAt(i));
    char unused = 0;
    while (::read(hold[0], &unused, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char byte = 0;
  ssize_t got = 0;
  while ((got = ::read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
  }
  ::kill(child, SIGKILL);
  ::close(hold[1]);
  ::close(ready[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A got of 0 means the pipe closed without a byte. It is checked only after the child has been
  // killed and waited for, so a failure leaves no process behind.
  ASSERT_EQ(got, 1) << "the writer ended before its first lines were on disk";
  AlertHistory history(options);
  ASSERT_TRUE(history.load());
  EXPECT_LE(history.badLineCount(), 1u);
  const auto entries = history.query(everything());
  // How many of the later events arrived depends on the moment of the kill; only the first 200 are
  // certain.
  ASSERT_GE(entries.size(), kOnDisk);
  EXPECT_TRUE(history.readRecordAt(entries.front().id));
  history.recordAlert(eventAt(7));
  history.waitIdle();
  AlertHistory reloaded(options);
  ASSERT_TRUE(reloaded.load());
  // The first reload has dropped a torn line, if there was one, and the new event is added to
  // exactly the entries it found.
  EXPECT_EQ(reloaded.badLineCount(), 0u);
  EXPECT_EQ(reloaded.query(everything()).size(), entries.size() + 1);
}

TEST(AlertHistoryTest, MarkingManyReadRewritesInPlaceOfAckLines) {
  // The two counts lie on either side of the switch: 100 events marked at once append 100 ack
  // lines, while 101 rewrite the file with the flag inside each record and leave no ack line.
  for (const std::size_t events : {std::size_t{100}, std::size_t{101}}) {
    test::TempFolder folder;
    {
      AlertHistory history(optionsFor(folder));
      for (std::size_t i = 0; i < events; ++i) history.recordAlert(eventAt(i));
      history.waitIdle();
      history.markAllRead();
      history.waitIdle();
      EXPECT_EQ(history.unreadCount(), 0u);
    }
    const std::string text = folder.read("state/alerts.jsonl");
    EXPECT_EQ(countOf(text, R"("t":"ack")"), events == 100 ? 100u : 0u) << events;
    EXPECT_EQ(countOf(text, R"("acked":true)"), events == 100 ? 0u : 101u) << events;
    AlertHistory history(optionsFor(folder));
    ASSERT_TRUE(history.load());
    EXPECT_EQ(history.unreadCount(), 0u);
  }
}

TEST(AlertHistoryTest, CompactionKeepsTheNewestRecordsAndFewRotationsPerPath) {
  test::TempFolder folder;
  std::vector<std::uint64_t> ids;
  {
    AlertHistory history(optionsFor(folder, 100));
    // Compaction waits until the cap is exceeded by a quarter: 125 records are still allowed with
    // a cap of 100, and the 126th starts it.
    for (std::uint64_t i = 0; i < 125; ++i) ids.push_back(history.recordAlert(eventAt(i)));
    history.waitIdle();
    EXPECT_EQ(history.query({}).size(), 125u);  // not yet above 100 + 100 / 4
    for (int i = 0; i < 7; ++i)
      history.recordRotation({eventAt(0).fileIdentity, u"/var/log/App.log", u"/r", i + 1});
    ids.push_back(history.recordAlert(eventAt(125)));
    history.waitIdle();
    const auto kept = history.query({});
    ASSERT_EQ(kept.size(), 100u);
    // Of ids[0] to ids[125] the newest 100 stay, so the oldest one kept is ids[26]. Queries list
    // the newest first, which puts it at the back.
    EXPECT_EQ(kept.back().id, ids[26]);
    EXPECT_TRUE(history.readRecordAt(ids[125]));
    EXPECT_FALSE(history.readRecordAt(ids[0]));
    // Seven rotations were recorded with times 1 to 7 and five remain, the newest among them. The
    // lookup ignores case: they were recorded under "App.log".
    EXPECT_EQ(history.rotationsFrom(u"/var/log/app.log").size(), 5u);
    EXPECT_EQ(history.lastRotationOf(eventAt(0).fileIdentity)->utc, 7);
  }
  AlertHistory history(optionsFor(folder, 100));
  ASSERT_TRUE(history.load());
  EXPECT_EQ(history.query({}).size(), 100u);
  EXPECT_EQ(history.rotationsFrom(u"/var/log/app.log").size(), 5u);
}

TEST(AlertHistoryTest, AnUnwritableFileIsReportedAndRecordsStayReadable) {
  test::TempFolder folder;
  // A plain file in the folder's place makes the write fail for every user, while missing
  // permissions would not stop root.
  folder.write("state", "a file where the folder should be");
  // Declared before the history, whose callback holds a reference to it.
  int changes = 0;
  AlertHistoryOptions options = optionsFor(folder);
  options.onChange = [&changes] { ++changes; };
  AlertHistory history(options);
  EXPECT_TRUE(history.load());
  const std::uint64_t id = history.recordAlert(eventAt(3));
  history.waitIdle();
  // rfind from position 0 tests for a prefix; the system's reason follows and is left open.
  EXPECT_EQ(history.healthText().rfind(u"Alert history cannot be written: ", 0), 0u);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(history.readRecordAt(id)->offset, 3u);
}

}  // namespace
}  // namespace qv
