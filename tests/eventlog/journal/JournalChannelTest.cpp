/*
 * Opens journal files written into a temporary folder and follows their entries through queries, a
 * live subscription and later reads by record id. The ids that a query or subscription yields are
 * handed back to renderEvent and formatMessages, which must find the same entry again. This has to
 * hold even when several files of the folder number their entries from 1. Further tests cover logs
 * that are absent or closed to the account, and the mapping of a single entry to event XML.
 */
#include "eventlog/journal/JournalChannel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/text/utf/Utf.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/journal/JournalEventXml.h"
#include "eventlog/xml/EventXmlFields.h"
#include "support/files/JournalFiles.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The kind is LogFile for a folder as well as for a single file, so the path alone decides which
// of the two is opened.
EventLogSource journalFolder(const std::string& path) {
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = utf8ToUtf16(path);
  return source;
}

// Drains one query in batches of up to 64 events. The same vector goes into each call and keeps
// what it holds, and a batch of zero marks the end. A failed read also ends the loop, after the
// expectation has recorded it, so an error cannot make the test run forever.
std::vector<ChannelEvent> readAllJournal(IEventChannel& channel, std::u16string_view xpath, bool reverse) {
  std::vector<ChannelEvent> events;
  EXPECT_TRUE(channel.query(xpath, reverse));
  for (;;) {
    const auto got = channel.nextFromQuery(events, 64);
    EXPECT_TRUE(got);
    if (!got || *got == 0) break;
  }
  return events;
}

// The number after the name is the journal priority; in this order the entries become levels 2, 4,
// 1, 3 and 5. The first message holds markup characters, which must come through the XML and back
// unchanged.
std::vector<test::JournalTestEntry> someEntries() {
  return {{"sshd", 3, "login failed for <root> & co", 100},
          {"cron", 6, "job ran", 101},
          {"kernel", 0, "panic-ish", 0},
          {"sshd", 4, "slow answer", 100},
          {"cron", 7, "debug line", 101}};
}

TEST(JournalChannelTest, EntriesBecomeEventsWithLevelsProvidersAndXml) {
  test::TempFolder folder;
  ASSERT_TRUE(test::writeJournalFile(folder.path("a.journal"), someEntries()));
  const EventLogSource source = journalFolder(folder.path());
  ASSERT_TRUE(isJournalSource(source));
  auto channel = openJournalChannel(source);
  ASSERT_TRUE(channel) << channel.error();
  IEventChannel& log = **channel;
  EXPECT_TRUE(log.isLiveChannel()) << "a folder of journal files is followed as it grows";
  EXPECT_TRUE(isJournalFolderSource(source));
  EventLogSource file = source;
  file.path = utf8ToUtf16(folder.path("a.journal"));
  EXPECT_FALSE(isJournalFolderSource(file));
  auto fileChannel = openJournalChannel(file);
  ASSERT_TRUE(fileChannel) << fileChannel.error();
  EXPECT_FALSE((*fileChannel)->isLiveChannel()) << "one journal file given as a log is read as it stands";

  // The checks below read row.message straight from the queried events, so message text is
  // switched on before the query runs.
  log.setFormatMessages(true);
  const auto events = readAllJournal(log, u"*", true);
  ASSERT_EQ(events.size(), 5u);
  // Reading in reverse puts the entry written last at index 0 and the first one at index 4.
  EXPECT_EQ(events[0].provider, u"cron");  // newest first
  EXPECT_EQ(events[0].row.level, 5);
  EXPECT_EQ(events[4].provider, u"sshd");
  EXPECT_EQ(events[4].row.level, 2);
  EXPECT_EQ(events[4].row.message, u"login failed for <root> & co");
  EXPECT_EQ(events[4].row.processId, 100u);
  EXPECT_EQ(events[2].row.level, 1);
  EXPECT_GT(events[0].row.recordId, events[4].row.recordId);
  // The large constant is 1970-01-01 in 100 ns ticks since 1601. The entry's time is thus Unix
  // second 1,700,000,000, turned into ticks.
  EXPECT_EQ(events[4].row.timeCreated, 116'444'736'000'000'000 + 1'700'000'000LL * 10'000'000);

  // Both conditions are needed to leave one event: sshd also wrote an entry of level 3, and the
  // entry of level 1 comes from kernel.
  const auto errors =
      readAllJournal(log, u"*[System[(Level=1 or Level=2) and Provider[@Name='sshd']]]", false);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].row.recordId, events[4].row.recordId);

  const auto details = log.renderEvent(events[4].row.recordId);
  ASSERT_TRUE(details);
  EventXmlFields fields;
  ASSERT_TRUE(eventSystemFields(details->xml, fields));
  EXPECT_EQ(fields.computer, u"testhost");
  EXPECT_EQ(fields.renderedMessage, u"login failed for <root> & co");
  EXPECT_FALSE(log.renderEvent(999'999));
  // The result has two layers: the read may fail, and a read that succeeds may still hold no
  // event. Both are checked before the record id is used.
  const auto newest = log.newestEvent();
  ASSERT_TRUE(newest && newest->has_value());
  EXPECT_EQ((*newest)->recordId, events[0].row.recordId);
}

TEST(JournalChannelTest, FollowsNewEntriesOfTheFolderLive) {
  test::TempFolder folder;
  ASSERT_TRUE(test::writeJournalFile(folder.path("a.journal"), someEntries()));
  auto channel = openJournalChannel(journalFolder(folder.path()));
  ASSERT_TRUE(channel);
  IEventChannel& log = **channel;
  ASSERT_TRUE(log.subscribe(u"*", false));
  const EventWaitHandle wait = log.subscriptionEvent();
  ASSERT_NE(wait, kNoEventWaitHandle);
  std::vector<ChannelEvent> events;
  ASSERT_TRUE(log.nextFromSubscription(events, 64));
  EXPECT_TRUE(events.empty());  // only entries written from now on
  // An entry of the folder read a second time before the new file comes, as the window's details do.
  const auto history = readAllJournal(log, u"*", true);
  ASSERT_EQ(history.size(), 5u);
  ASSERT_TRUE(log.renderEvent(history[0].row.recordId));

  // The start second lies after that of the first file, so this entry is also the newest by time.
  ASSERT_TRUE(test::writeJournalFile(folder.path("b.journal"), {{"later", 6, "new one", 7}}, 1'800'000'000));
  // Waits at most 50 times 100 ms, about five seconds. The subscription is read after each poll,
  // whether the handle was signalled or the time ran out, and the loop ends with the first event.
  for (int attempt = 0; attempt < 50 && events.empty(); ++attempt) {
    pollfd descriptor{wait, POLLIN, 0};
    ::poll(&descriptor, 1, 100);
    ASSERT_TRUE(log.nextFromSubscription(events, 64));
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].provider, u"later");
  // The new file numbers its entries from 1, as the first file did: its entry has an id of its own, and a
  // lower number is no sign of a clear.
  for (const ChannelEvent& old : history) EXPECT_NE(events[0].row.recordId, old.row.recordId);
  // Once a second numbering has joined the folder, the channel must no longer claim that its ids
  // form one sequence.
  EXPECT_FALSE(log.recordIdsInOneSequence());
  // An id given out before the second file arrived must still lead to its old entry. The history
  // was read newest first, so its last element is the first entry written.
  const auto first = log.renderEvent(history.back().row.recordId);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->message, u"login failed for <root> & co");
  // Its entry is read again whole: its message and its details.
  std::vector<EventMessage> messages;
  const std::uint64_t id = events[0].row.recordId;
  ASSERT_TRUE(log.formatMessages(std::span(&id, 1), messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].missing);
  EXPECT_EQ(messages[0].message, u"new one");
  const auto details = log.renderEvent(id);
  ASSERT_TRUE(details) << details.error();
  EXPECT_EQ(details->message, u"new one");
}

// Sets the numbering (the header's seqnum id, 16 bytes at 72) of a journal file, as another machine's
// file would carry it.
bool setJournalNumbering(const std::string& path, const std::string& hex) {
  // Opening for both input and output keeps the other bytes of the file and needs the file to
  // exist; output alone would empty it.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  std::string bytes;
  // Two hex digits make one byte, so the 32 digits passed in fill exactly the 16 bytes of the
  // field.
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  file.seekp(72);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Two files numbering from 1 whose numberings hash to one tag: each entry still gets an id of its own,
// and each id reads its own entry again.
TEST(JournalChannelTest, NumberingsWhoseHashesMeetStillGiveEachEntryItsOwnId) {
  test::TempFolder folder;
  ASSERT_TRUE(test::writeJournalFile(folder.path("a.journal"), {{"one", 6, "first file", 1}}));
  ASSERT_TRUE(
      test::writeJournalFile(folder.path("b.journal"), {{"two", 6, "second file", 2}}, 1'800'000'000));
  // Both hash to tag 9643.
  ASSERT_TRUE(setJournalNumbering(folder.path("a.journal"), "7d2186d3e323ce54b7115c02f44d7e40"));
  ASSERT_TRUE(setJournalNumbering(folder.path("b.journal"), "e539d34d20d1eb7daa0cb6f5717f5eed"));
  // The channel is opened only after both headers have been changed, so it meets the two
  // numberings from its first read on.
  auto channel = openJournalChannel(journalFolder(folder.path()));
  ASSERT_TRUE(channel) << channel.error();
  const auto events = readAllJournal(**channel, u"*", false);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].row.recordId, events[1].row.recordId);
  for (const ChannelEvent& event : events) {
    const auto details = (*channel)->renderEvent(event.row.recordId);
    ASSERT_TRUE(details) << details.error();
    // The provider tells which file an event came from, and so which message its id must lead back
    // to.
    EXPECT_EQ(details->message, event.provider == u"one" ? u"first file" : u"second file");
  }
}

// The error a closed folder gives, as an account without rights sees it: the superuser, whom no
// permission binds, looks through a child that has become "nobody".
bool refusedAsClosed(const EventLogSource& source) {
  // Only the access-denied text counts as refused. An open that succeeds, or one that fails for
  // another reason, gives false.
  const auto refused = [&source] {
    auto channel = openJournalChannel(source);
    return !channel && describeEventLogError(channel.error(), &source) ==
                           u"Access denied - this account may not read this log. Varnek does not elevate.";
  };
  // Permissions bind an ordinary account directly, so the check can run in this process.
  if (::geteuid() != 0) return refused();
  const pid_t child = ::fork();
  // The child reports through its exit code, 0 for refused. It leaves by _exit, so it neither
  // returns into the test runner nor runs the exit handlers copied from the parent.
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group has to change first, because after setuid the process no longer has the right to
    // change it.
    const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(dropped && refused() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(JournalChannelTest, MissingOrClosedFoldersGiveClearErrors) {
  const EventLogSource missing = journalFolder("/nonexistent/journal/folder");
  EXPECT_FALSE(isJournalSource(missing));
  auto absent = openJournalChannel(journalFolder("/nonexistent/x.journal"));
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().kind, ErrorKind::NotFound);

  test::TempFolder folder;
  ASSERT_TRUE(test::writeJournalFile(folder.path("a.journal"), someEntries()));
  ::chmod(folder.path().c_str(), 0755);
  ::chmod(folder.path("a.journal").c_str(), 0);
  // The folder itself is open to others here, so the refusal comes from the journal file, which
  // nobody may read.
  EXPECT_TRUE(refusedAsClosed(journalFolder(folder.path())));
  ::chmod(folder.path().c_str(), 0);
  // Now the folder is closed as well. The rights set afterwards let its owner list and empty it
  // again.
  EXPECT_TRUE(refusedAsClosed(journalFolder(folder.path())));
  ::chmod(folder.path().c_str(), 0700);
}

TEST(JournalEventXmlTest, MapsPrioritiesAndCursorsAndEscapesValues) {
  // Several priorities share a level: 0 and 2 give 1, while 5 and 6 give 4. An empty or unreadable
  // priority also falls back to 4 and is not an error.
  const std::pair<const char*, int> levels[] = {{"0", 1}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4},
                                                {"6", 4}, {"7", 5}, {"", 4},  {"x", 4}};
  for (const auto& [priority, level] : levels) EXPECT_EQ(journalPriorityLevel(priority), level) << priority;
  // The number after "i=" is hexadecimal, so 1f is 31. A cursor without that part gives 0.
  EXPECT_EQ(journalCursorSeqnum("s=abc;i=1f;b=00;m=1"), 31u);
  EXPECT_EQ(journalCursorSeqnum("s=abc;b=00"), 0u);

  JournalEntry entry;
  // With only these fields the provider name is taken from the unit. The apostrophe and the angle
  // brackets need escaping, and the character 0x01 is not allowed in XML 1.0 at all, yet the
  // reader must give all of them back.
  entry.fields = {{"MESSAGE", "a\x01<b>"}, {"_SYSTEMD_UNIT", "x'y.service"}, {"PRIORITY", "3"}};
  entry.seqnum = 5;
  std::u16string xml;
  journalEntryXml(entry, kJournalChannelName, xml);
  EventXmlFields fields;
  ASSERT_TRUE(eventSystemFields(xml, fields)) << utf16ToUtf8(fields.error);
  EXPECT_EQ(fields.providerName, u"x'y.service");
  EXPECT_EQ(fields.renderedMessage, u"a\x01<b>");
  EXPECT_EQ(fields.recordId, 5u);
  EXPECT_EQ(fields.level, 2u);
  EXPECT_EQ(fields.channel, u"Journal");
}

}  // namespace
}  // namespace qv
