// Logs as common Linux systems write them, read the way a new user opens them: detected, parsed and
// timed. Each sample has the shape of the real file.

#include <gtest/gtest.h>
#include <utime.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "core/time/TimestampPieces.h"
#include "formats/detection/ContentDetection.h"
#include "formats/probe/SourceProbe.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "formats/timereader/RecordTimeReader.h"
#include "support/files/TempFolder.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

// None of these stamps carries a year, so each line needs a reference date to become a full time.
// The second pads its day with a blank ("Jun  4"), and the third falls later in the calendar than
// kJune20, which makes the choice of year visible.
constexpr std::u16string_view kSyslog =
    u"Jun 14 15:16:01 web01 systemd[1]: Starting Daily apt download activities...\n"
    u"Jun  4 15:16:03 web01 kernel: [12345.678901] EXT4-fs (sda1): mounted filesystem.\n"
    u"Dec 31 23:59:59 web01 CRON[20311]: (root) CMD (debian-sa1 1 1)\n";

// 2024-06-20 12:00 UTC: local time on that day or the next or the one before, in any zone.
const std::int64_t kJune20 = makeTicks(2024, 6, 20, 12, 0, 0, 0).value();

std::u16string sampleValueOf(const ParsedRecord& record, std::u16string_view name) {
  const RecordField* field = record.fieldByName(name);
  return field ? std::u16string(field->value) : u"<none>";
}

// Runs a whole text through the record reader and returns just the times, in the order the reader
// gives its entries. The reader works on bytes, hence the UTF-8 copy, while the context is made
// from the same text before it was encoded, so both describe the same content.
std::vector<RecordTime> recordTimes(std::u16string_view text, FormatKind kind,
                                    const FormatContextOptions& options) {
  const std::string bytes = toUtf8(text);
  auto context = makeSharedFormatContext(makeFormatContext(kind, text, options));
  RecordTimeReader reader(std::make_unique<test::MemorySource>(bytes), TextEncoding{}, bytes.size(), 16'384,
                          context);
  std::vector<RecordTimeEntry> entries;
  // One call has to finish the whole source; a false result fails the calling test even when some
  // entries were filled in.
  EXPECT_TRUE(reader.readTimes(RecordTimeReader::kStepBudget, ~0ull, entries));
  std::vector<RecordTime> times;
  for (const auto& entry : entries) times.push_back(entry.time);
  return times;
}

// The reference is 20 June 2024. Both June stamps lie before it and stay in 2024, while 31
// December 2024 would lie after it, so that line goes back to 2023. The records needn't be in time
// order: the third is the oldest.
TEST(LinuxLogSamplesTest, YearlessSyslogTimesArePlacedBeforeTheSourcesLastWrite) {
  ASSERT_EQ(detectFormatKind(u"/var/log/syslog", kSyslog, {}), kFormatSyslog3164);
  FormatContextOptions options;
  options.referenceTime = kJune20;
  const std::vector<RecordTime> expected = {
      {TimeKind::local, makeTicks(2024, 6, 14, 15, 16, 1, 0).value()},
      {TimeKind::local, makeTicks(2024, 6, 4, 15, 16, 3, 0).value()},
      {TimeKind::local, makeTicks(2023, 12, 31, 23, 59, 59, 0).value()},  // the year before the last write
  };
  EXPECT_EQ(recordTimes(kSyslog, kFormatSyslog3164, options), expected);
}

TEST(LinuxLogSamplesTest, AProbedFileTakesItsLastWriteAsTheReference) {
  test::TempFolder temp;
  const std::string path = temp.write("syslog", toUtf8(kSyslog));
  // utime counts seconds from 1970, while ticks start earlier and are finer, so the offset comes
  // off first and the division follows. Both sides of the subtraction are in ticks.
  const std::int64_t unixSeconds = (kJune20 - kTicksTo1970) / kTicksPerSecond;
  utimbuf times{static_cast<time_t>(unixSeconds), static_cast<time_t>(unixSeconds)};
  // The write time must be set after the file is written and before it is probed, because writing
  // would set it to the present.
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  auto source = FileSource::open(temp.wide("syslog"));
  ASSERT_TRUE(source);
  auto probe = probeSource(**source, temp.wide("syslog"), {});
  ASSERT_TRUE(probe);
  ASSERT_TRUE(probe->context);
  // The year 2023 can come only from the file's write time in June 2024. Measured from the day the
  // test runs, the last 31 December would fall in a later year.
  EXPECT_EQ(probe->context->readTime(u"Dec 31 23:59:59"),
            (RecordTime{TimeKind::local, makeTicks(2023, 12, 31, 23, 59, 59, 0).value()}));
  // A context made without a reference uses today: the time lies at most a day ahead of now.
  const FormatContext now = makeFormatContext(kFormatSyslog3164, kSyslog, {});
  // The date of the run is unknown, so only a bound can be checked. 1 January of the running year
  // has passed on any day, and on 31 December the next one is less than a day ahead, so the bound
  // holds whichever of the two is picked.
  const RecordTime today = now.readTime(u"Jan  1 00:00:00");
  EXPECT_EQ(today.kind, TimeKind::local);
  EXPECT_LE(today.ticks, now.referenceLocalTicks + kTicksPerDay);
}

TEST(LinuxLogSamplesTest, PunctuationAfterATimestampIsNoPartOfIt) {
  // The servicing log's "date time, Level  Source  message" lines.
  const std::u16string sample =
      u"2024-03-01 10:00:00, Info                  CBS    Loaded Servicing Stack v10.0.19041.3570\n"
      u"2024-03-01 10:00:01, Warning               CBS    Failed to get session package state\n"
      u"2024-03-01 10:00:02, Error                 CBS    Failed to process single phase execution.\n";
  // The kind is not asserted, only printed if the timestamp check fails: what matters is that the
  // detected format cuts the fields properly.
  const FormatKind kind = detectFormatKind(u"CBS.log", sample, {});
  const FormatContext context = makeFormatContext(kind, sample, {});
  ParsedRecord record;
  context.parseLine(u"2024-03-01 10:00:01, Warning               CBS    Failed to get session package state",
                    record);
  // The comma directly follows the seconds, so a timestamp that ran on to the next blank would end
  // in "01,".
  EXPECT_EQ(sampleValueOf(record, u"timestamp"), u"2024-03-01 10:00:01") << kind;
  EXPECT_EQ(sampleValueOf(record, u"level"), u"Warning");
  const std::vector<RecordTime> times = recordTimes(sample, kind, {});
  ASSERT_EQ(times.size(), 3u);
  // The same comma must not spoil the time reader either, which goes over the whole text and not
  // over a single parsed line.
  EXPECT_EQ(times[1], (RecordTime{TimeKind::local, makeTicks(2024, 3, 1, 10, 0, 1, 0).value()}));
}

TEST(LinuxLogSamplesTest, WithoutALevelTheMessageStillBeginsAfterTheTime) {
  // dpkg.log, and journalctl -o short-iso.
  struct Case {
    std::u16string_view sample;
    std::u16string_view message;
  };
  const Case cases[] = {
      {u"2025-06-24 14:36:25 startup archives unpack\n"
       u"2025-06-24 14:36:25 status unpacked libsystemd0:amd64 252.36-1~deb12u1\n",
       u"startup archives unpack"},
      {u"2024-06-14T15:16:01+0000 web01 systemd[1]: Starting Daily apt download activities...\n"
       u"2024-06-14T15:16:02+0000 web01 CRON[20311]: (root) CMD (debian-sa1 1 1)\n",
       u"web01 systemd[1]: Starting Daily apt download activities..."},
  };
  for (const Case& c : cases) {
    // Tripling gives the detector six lines to judge instead of two. Each sample ends in a line
    // break, so the copies join without merging two lines.
    const std::u16string sample =
        std::u16string(c.sample) + std::u16string(c.sample) + std::u16string(c.sample);
    const FormatKind kind = detectFormatKind(u"dpkg.log", sample, {});
    ASSERT_EQ(kind, kFormatAppLog);
    const FormatContext context = makeFormatContext(kind, sample, {});
    ParsedRecord record;
    // Only the first line is parsed, without its line break, which would otherwise end up in the
    // message.
    context.parseLine(c.sample.substr(0, c.sample.find(u'\n')), record);
    // With no level to mark the end of the header, everything after the time belongs to the
    // message. In the second case that includes the host and the process, "web01 systemd[1]:".
    EXPECT_EQ(sampleValueOf(record, u"message"), c.message) << kind;
    EXPECT_NE(sampleValueOf(record, u"timestamp"), u"<none>");
  }
}

// The second sample line has a thread name with blanks in it, "pool-1 thread 2", so the bracket
// has to be read up to its closing sign and not up to the first blank.
TEST(LinuxLogSamplesTest, ABracketBeforeADottedLoggerIsTheThread) {
  const std::u16string sample =
      u"2024-03-01 10:00:00,123 INFO [main] org.example.Worker: started\n"
      u"2024-03-01 10:00:01,456 WARN [pool-1 thread 2] org.example.Worker: slow response\n"
      u"2024-03-01 10:00:02,789 ERROR [main] org.example.Other: failed\n";
  struct Case {
    std::u16string_view line;
    std::u16string_view thread;
    std::u16string_view logger;
  };
  const Case cases[] = {
      {u"2024-03-01 10:00:00,123 INFO [main] org.example.Worker: started", u"main", u"org.example.Worker"},
      {u"2024-03-01 10:00:01,456 WARN [pool-1 thread 2] org.example.Worker: slow response",
       u"pool-1 thread 2", u"org.example.Worker"},
  };
  const FormatKind kind = detectFormatKind(u"app.log", sample, {});
  ASSERT_EQ(kind, kFormatAppLog);
  // Learnt from the file, and read line by line without a learnt layout.
  for (const FormatContext& context :
       {makeFormatContext(kind, sample, {}), makeFormatContext(kind, {}, {})}) {
    // Both contexts must give the same answers. The second was made from an empty sample, so it
    // has nothing to learn from and relies on the line alone.
    for (const Case& c : cases) {
      ParsedRecord record;
      context.parseLine(c.line, record);
      EXPECT_EQ(sampleValueOf(record, u"thread"), c.thread) << toUtf8(c.line);
      // The logger is looked up by role, so this check doesn't depend on the field's name, unlike
      // those for thread and message. The assertion after it guards the dereference.
      const RecordField* logger = record.fieldByRole(SemanticRole::Logger);
      ASSERT_NE(logger, nullptr) << toUtf8(c.line);
      EXPECT_EQ(logger->value, c.logger) << toUtf8(c.line);
      // The two cases share this loop, so either ending is accepted. The check shows that the
      // message reaches the end of the line, not where it begins.
      EXPECT_TRUE(sampleValueOf(record, u"message").ends_with(u"started") ||
                  sampleValueOf(record, u"message").ends_with(u"slow response"))
          << toUtf8(sampleValueOf(record, u"message"));
    }
  }
}

}  // namespace
}  // namespace qv
