/*
 * Reads saved .evtx logs through IEventChannel: whole, filtered, damaged and cut short. Most tests
 * open a channel with openEvtxChannel, drain a query with readAllSaved and compare rows, order and
 * the notice about lost records. Rows come from the query, while XML and messages can be fetched
 * later by record id, so the id shown in a row has to lead back to the same event. The tests need
 * the shared fixtures folder; damaged variants are written to a temporary folder.
 */
#include "eventlog/evtx/EvtxChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/text/utf/Utf.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxChunkScan.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

EventLogSource evtxSource(const std::string& path) {
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = utf8ToUtf16(path);
  return source;
}

std::string evtxFixture(const char* name) {
  const std::string path = test::sharedFixture(std::string("evtx/") + name);
  // EXPECT rather than ASSERT, because a fatal check cannot be used in a function that returns a
  // value.
  EXPECT_FALSE(path.empty()) << "the shared fixtures folder (../shared/fixtures) is missing";
  return path;
}

std::vector<ChannelEvent> readAllSaved(IEventChannel& channel, std::u16string_view xpath, bool reverse) {
  std::vector<ChannelEvent> events;
  // Each call starts a new query, so one channel can be read several times with different filters
  // and directions.
  EXPECT_TRUE(channel.query(xpath, reverse));
  for (;;) {
    // Adds up to 64 events behind those already in the vector; a larger log takes several rounds.
    const auto got = channel.nextFromQuery(events, 64);
    EXPECT_TRUE(got);
    // Zero means the end of the query. A failed read ends the loop as well, since it would
    // otherwise repeat for ever.
    if (!got || *got == 0) break;
  }
  return events;
}

struct Count {
  const char* file;
  std::size_t events;
};

// The counts libevtx's evtxexport gives for each file.
TEST(EvtxChannelTest, ReadsEveryFixtureInRecordOrder) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const Count counts[] = {{"Security_short_selected.evtx", 7},
                          {"new-user-security.evtx", 4},
                          {"Application_no_crc32.evtx", 17},
                          {"sysmon.evtx", 358},
                          {"sample_with_a_bad_chunk_magic.evtx", 267}};
  for (const Count& c : counts) {
    auto channel = openEvtxChannel(evtxSource(evtxFixture(c.file)));
    ASSERT_TRUE(channel) << c.file;
    EXPECT_FALSE((*channel)->isLiveChannel());
    const auto events = readAllSaved(**channel, u"*", true);
    ASSERT_EQ(events.size(), c.events) << c.file;
    // Strictly falling ids rule out duplicates as well as wrong order.
    for (std::size_t i = 1; i < events.size(); ++i)
      ASSERT_GT(events[i - 1].row.recordId, events[i].row.recordId) << c.file;  // newest first
    // Messages are not formatted unless setFormatMessages asks for it, so the row only says that
    // one is still to come.
    EXPECT_TRUE(events.front().row.messagePending());
    EXPECT_NE(events.front().row.timeCreated, 0);
    const auto newest = (*channel)->newestEvent();
    // Two layers: the call can fail, or succeed and find no event.
    ASSERT_TRUE(newest && newest->has_value());
    EXPECT_EQ((*newest)->recordId, events.front().row.recordId);
  }
}

TEST(EvtxChannelTest, FiltersRendersAndFormatsMessagesFromTheFile) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  auto channel = openEvtxChannel(evtxSource(evtxFixture("sysmon.evtx")));
  ASSERT_TRUE(channel);
  IEventChannel& log = **channel;
  const auto all = readAllSaved(log, u"*", false);
  std::size_t wanted = 0;
  // Counts the matching events by hand, to have a number for the XPath filter that does not depend
  // on the filter itself.
  for (const ChannelEvent& e : all) wanted += e.row.eventId == 1 ? 1 : 0;
  ASSERT_GT(wanted, 0u);
  const auto picked = readAllSaved(log, u"*[System[(EventID=1)]]", false);
  EXPECT_EQ(picked.size(), wanted);
  EXPECT_EQ(picked.front().provider, u"Microsoft-Windows-Sysmon");

  const auto details = log.renderEvent(picked.front().row.recordId);
  ASSERT_TRUE(details);
  EXPECT_NE(details->xml.find(u"<EventID>1</EventID>"), std::u16string::npos);
  std::vector<EventMessage> messages;
  // The second id is one that the log does not hold.
  const std::uint64_t ids[] = {picked.front().row.recordId, 999'999};
  ASSERT_TRUE(log.formatMessages(ids, messages));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].fallback);
  EXPECT_NE(messages[0].message.find(u"Image: "), std::u16string::npos);
  // An unknown id does not fail the whole call: its entry is marked missing and the answers stay
  // in the order of the ids. renderEvent, asked for one event, returns an error instead.
  EXPECT_TRUE(messages[1].missing);
  const auto gone = log.renderEvent(999'999);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().code, kEventNotFoundCode);

  // Applies to queries made from now on: the same channel now delivers rows with their message
  // filled in and flagged as a fallback.
  log.setFormatMessages(true);
  const auto formatted = readAllSaved(log, u"*[System[EventID=1]]", true);
  EXPECT_FALSE(formatted.front().row.messagePending());
  EXPECT_TRUE(formatted.front().row.flags & kEventMessageFallback);

  // A filter the reader does not support is refused when the query starts, rather than giving an
  // empty result.
  EXPECT_FALSE(log.query(u"*[System[timediff(@SystemTime) <= 1000]]", false));
  EXPECT_EQ(log.subscribe(u"*", false).error().kind, ErrorKind::Unsupported);
}

TEST(EvtxChannelTest, SaysWhichChunkWasDamagedAndHowMuchWasLost) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::string path = evtxFixture("sample_with_a_bad_chunk_magic.evtx");
  const EvtxChunkScan scan = scanEvtxChunks(path);
  EXPECT_EQ(scan.chunks, 16u);
  ASSERT_EQ(scan.damaged.size(), 2u);
  // The index counts from 0, the notice from 1: index 6 is "Chunk 7 of 16" below.
  EXPECT_EQ(scan.damaged[0].index, 6u);
  EXPECT_GT(scan.damaged[0].recordsLost, 0u);
  auto channel = openEvtxChannel(evtxSource(path));
  ASSERT_TRUE(channel);
  const std::u16string notice = (*channel)->readNotice();
  EXPECT_NE(notice.find(u"Chunk 7 of 16 is damaged"), std::u16string::npos) << utf16ToUtf8(notice);

  auto clean = openEvtxChannel(evtxSource(evtxFixture("sysmon.evtx")));
  ASSERT_TRUE(clean);
  EXPECT_EQ((*clean)->readNotice(), u"");
}

TEST(EvtxChannelTest, BadFilesGiveAClearErrorOrAReportedPartialRead) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  test::TempFolder folder;
  const std::string empty = folder.write("empty.evtx", "");
  const std::string text = folder.write("text.evtx", "not an event log at all\n");
  // The signature cut short, and the signature alone before bytes that are no log header.
  const std::string cutSignature = folder.write("cut-signature.evtx", "ElfFil");
  // The length 8 is needed to keep the NUL that ends the signature; without it the string would
  // stop after seven characters.
  const std::string signatureOnly =
      folder.write("signature-only.evtx", std::string("ElfFile\0", 8) + std::string(600, 'x'));
  // The last two are a file that does not exist and a folder instead of a file. All six must end
  // in the same sentence.
  for (const std::string& path :
       {empty, text, cutSignature, signatureOnly, folder.path() + "/missing.evtx", folder.path()}) {
    const EventLogSource source = evtxSource(path);
    auto channel = openEvtxChannel(source);
    ASSERT_FALSE(channel) << path;
    EXPECT_EQ(describeEventLogError(channel.error(), &source),
              u"The file does not exist or is not an event log.");
  }

  // The file cut inside its second chunk: the first is read, the cut one reported.
  std::ifstream in(evtxFixture("sysmon.evtx"), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file header, one whole chunk and 30,000 bytes of the second.
  const std::string cut =
      folder.write("cut.evtx", bytes.substr(0, kEvtxFileHeaderBytes + kEvtxChunkBytes + 30'000));
  auto channel = openEvtxChannel(evtxSource(cut));
  // Both outcomes are accepted: the log opens with at least the events of its first chunk and a
  // notice, or it does not open and says NotFound.
  if (channel) {
    const auto events = readAllSaved(**channel, u"*", true);
    EXPECT_GE(events.size(), 41u);
    EXPECT_NE((*channel)->readNotice().find(u"Chunk 2 of 2 is cut short"), std::u16string::npos)
        << utf16ToUtf8((*channel)->readNotice());
  } else {
    EXPECT_EQ(channel.error().kind, ErrorKind::NotFound);
  }
}

// A log cut inside its fourth chunk: the three whole chunks and the 20 whole records before the cut are
// read; the notice counts what the cut took by the chunk header's count.
TEST(EvtxChannelTest, TheWholeRecordsBeforeACutAreRead) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  test::TempFolder folder;
  std::ifstream in(evtxFixture("sysmon.evtx"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut =
      folder.write("cut.evtx", bytes.substr(0, kEvtxFileHeaderBytes + 3 * kEvtxChunkBytes + 30'000));
  auto channel = openEvtxChannel(evtxSource(cut));
  ASSERT_TRUE(channel);
  const auto events = readAllSaved(**channel, u"*", false);
  // 120 records from the three whole chunks and 20 from the cut one.
  ASSERT_EQ(events.size(), 140u);
  for (std::size_t i = 1; i < events.size(); ++i)
    ASSERT_LT(events[i - 1].row.recordId, events[i].row.recordId);
  // 20 read and 23 lost add up to the 43 records that the fourth chunk's header counts.
  EXPECT_EQ(
      (*channel)->readNotice(),
      u"Chunk 4 of 4 is cut short by the end of the file: 20 whole records before the cut were read, 23 "
      u"records after it lost.");
}

// Every event of every saved log in the fixtures, read as the program reads it: the first pass's row and
// message, then a second read of its XML and message, in the channel that read it and in a fresh one
// that never did (newest first and in no order). Logs saved from a selection number their records anew
// and keep each event's own EventRecordID: the second read must find the event by the id its row shows.
TEST(EvtxChannelTest, EverySecondReadOfEverySavedLogGivesTheEvent) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(test::sharedFixturesFolder() / "evtx"))
    if (entry.path().extension() == ".evtx") logs.push_back(entry.path());
  ASSERT_GE(logs.size(), 5u);
  for (const std::filesystem::path& log : logs) {
    const std::string name = log.filename().string();
    auto first = openEvtxChannel(evtxSource(log.string()));
    ASSERT_TRUE(first) << name;
    (*first)->setFormatMessages(true);
    const std::vector<ChannelEvent> events = readAllSaved(**first, u"*", true);
    ASSERT_FALSE(events.empty()) << name;
    // This channel never runs a query, so it must find each event without anything left over from
    // a first pass.
    auto fresh = openEvtxChannel(evtxSource(log.string()));
    ASSERT_TRUE(fresh) << name;
    std::vector<std::uint64_t> ids;
    for (const ChannelEvent& event : events) ids.push_back(event.row.recordId);
    // The fresh channel is asked oldest first, then every other event, so that no read order helps it.
    std::vector<std::uint64_t> shuffled(ids.rbegin(), ids.rend());
    // Even ids move to the front and both halves keep their order: ids 1 to 5 become 2, 4, 1, 3,
    // 5.
    std::stable_partition(shuffled.begin(), shuffled.end(), [&](std::uint64_t id) { return id % 2 == 0; });
    std::vector<EventMessage> messages;
    ASSERT_TRUE((*fresh)->formatMessages(shuffled, messages)) << name;
    ASSERT_EQ(messages.size(), shuffled.size()) << name;
    // The answers come in the shuffled order, so they are looked up by id when compared with the
    // events, which are newest first.
    std::map<std::uint64_t, EventMessage> byId;
    for (EventMessage& message : messages) byId[message.recordId] = std::move(message);
    std::size_t withMessage = 0;
    for (const ChannelEvent& event : events) withMessage += event.row.message.empty() ? 0 : 1;
    EXPECT_GT(withMessage, events.size() / 2) << name;  // an event with no data has no message
    // The XML is read again through both channels; the messages compared below come from the fresh
    // one.
    for (IEventChannel* channel : {first->get(), fresh->get()}) {
      for (const ChannelEvent& event : events) {
        const std::string where = name + " record " + std::to_string(event.row.recordId);
        const auto details = channel->renderEvent(event.row.recordId);
        ASSERT_TRUE(details) << where << " " << details.error();
        EXPECT_EQ(details->recordId, event.row.recordId) << where;
        EXPECT_NE(details->xml.find(u"<EventRecordID>" + utf8ToUtf16(std::to_string(event.row.recordId))),
                  std::u16string::npos)
            << where;
        const EventMessage& message = byId[event.row.recordId];
        EXPECT_FALSE(message.missing) << where;
        EXPECT_TRUE(message.error.empty()) << where;
        // The message fetched by id must equal the one that the first pass put into the row.
        EXPECT_EQ(message.message, event.row.message) << where;
      }
    }
  }
}

}  // namespace
}  // namespace qv
