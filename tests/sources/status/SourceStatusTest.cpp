/*
 * Checks the texts derived from a source's state and from samples of it: the log line for a change
 * of status, the label for line endings, the wildcard for a series of file names and the reasons
 * given for a record format. The status tests share the process-wide AppLog, so they note its last
 * sequence number before each set and then read only what came after it.
 */
#include "sources/status/SourceStatus.h"

#include <gtest/gtest.h>

#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "sources/status/LineEndings.h"
#include "sources/status/RecordStartReasons.h"
#include "sources/status/SeriesWildcard.h"

namespace qv {
namespace {

std::vector<LogEntry> monitoringEntriesAfter(std::uint64_t sequence) {
  return AppLog::instance().entriesSince(sequence, LogCategory::Monitoring, LogLevel::Trace).entries;
}

// No entry can come after the largest sequence number, so only the last number the log reports is
// of use here.
std::uint64_t lastSequence() {
  return AppLog::instance().entriesSince(~0ull, std::nullopt, LogLevel::Trace).lastSequence;
}

TEST(SourceStatusTest, EachStatusWritesItsLineAtItsLevelWithThePath) {
  struct Case {
    LiveEvent status;
    LogLevel level;
    std::u16string_view text;
  };
  constexpr Case kCases[] = {
      {LiveEvent::Replaced, LogLevel::Info, u"File was replaced (rotation) - following the new file"},
      {LiveEvent::Truncated, LogLevel::Info, u"File was truncated - reading the new content"},
      {LiveEvent::Missing, LogLevel::Warn, u"File disappeared - waiting for it to appear"},
      {LiveEvent::Restored, LogLevel::Info, u"File is back"},
      {LiveEvent::AccessLost, LogLevel::Warn, u"File is not accessible - retrying"},
      {LiveEvent::AccessRecovered, LogLevel::Info, u"File is accessible again"},
      {LiveEvent::FormatChanged, LogLevel::Debug, u"Encoding or record format changed"},
      {LiveEvent::NetworkUnavailable, LogLevel::Warn,
       u"Network source unavailable - checking again with backoff"},
      {LiveEvent::NetworkBack, LogLevel::Info, u"Network source is back"},
  };
  SourceStatusRecord record;
  for (const auto& c : kCases) {
    const std::uint64_t before = lastSequence();
    record.set(c.status, u"/var/log/app.log");
    EXPECT_EQ(record.status(), c.status);
    EXPECT_GT(record.time(), 0);
    auto entries = monitoringEntriesAfter(before);
    ASSERT_EQ(entries.size(), 1u) << toUtf8(c.text);
    EXPECT_EQ(entries[0].level, c.level);
    EXPECT_EQ(entries[0].text, c.text);
    EXPECT_EQ(entries[0].detail, u"/var/log/app.log");
  }
}

TEST(SourceStatusTest, NoneAndUnknownValuesAreStoredButNotLogged) {
  SourceStatusRecord record;
  // The two casts give values without a text of their own; status() must return them unchanged,
  // yet nothing is added to the log.
  for (auto status : {LiveEvent::None, static_cast<LiveEvent>(10), static_cast<LiveEvent>(255)}) {
    const std::uint64_t before = lastSequence();
    record.set(status, u"/x");
    EXPECT_EQ(record.status(), status);
    EXPECT_TRUE(monitoringEntriesAfter(before).empty());
    EXPECT_TRUE(sourceStatusText(status).empty());
  }
}

TEST(LineEndingsTest, Labels) {
  struct Case {
    std::u16string_view head;
    std::u16string_view tail;
    std::u16string_view label;
  };
  // A CR that ends the head could be half of a CRLF cut in two, so alone it gives no label.
  // Endings from both samples count together: one CRLF in the head and one LF in the tail make
  // Mixed.
  constexpr Case kCases[] = {
      {u"", u"", u""},
      {u"no ending", u"", u""},
      {u"a\r\nb\r\n", u"c\r\n", u"CRLF"},
      {u"a\nb\n", u"", u"LF"},
      {u"a\rb\r", u"c\rd", u"CR"},
      {u"a\nb\r\n", u"", u"Mixed"},
      {u"a\r\nb", u"c\n", u"Mixed"},
      {u"only a final CR\r", u"", u""},
      {u"a\r", u"\nb", u"LF"},  // the head's final CR is not counted; the tail's LF stands alone
      {u"a\r\r\n", u"", u"Mixed"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(lineEndingLabelOf(c.head, c.tail), c.label) << toUtf8(c.head) << "|" << toUtf8(c.tail);
  }
}

TEST(SeriesWildcardTest, Texts) {
  struct Case {
    std::u16string_view name;
    std::u16string_view wildcard;
  };
  // One star replaces everything from the first digit to the last, letters between them included:
  // in app2-log-7.txt that is 2-log-7, which leaves app*.txt. A name without digits stays as it
  // is.
  constexpr Case kCases[] = {
      {u"app-2026-10-05.log", u"app-*.log"},
      {u"app.3.log", u"app.*.log"},
      {u"app2-log-7.txt", u"app*.txt"},
      {u"server.log", u"server.log"},
      {u"7", u"*"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(seriesWildcardText({false, {}, std::u16string(c.name)}), c.wildcard) << toUtf8(c.name);
  }
  // With the flag set, the first pattern of the list is the text, and an empty list gives an empty
  // text even though the name has a digit.
  EXPECT_EQ(seriesWildcardText({true, {u"app-*.log", u"other*"}, u"app-1.log"}), u"app-*.log");
  EXPECT_EQ(seriesWildcardText({true, {}, u"app-1.log"}), u"");
}

TEST(RecordStartReasonsTest, ReasonsInOrderAndOnlyThoseThatApply) {
  std::vector<std::u16string> reasons{u"earlier"};
  recordStartReasons(reasons, 8, u"[timestamp] [severity]", {10, 3, 2});
  const std::vector<std::u16string> expected{
      u"earlier",
      u"8 record starts [timestamp] [severity]",
      u"3 with a component",
      u"2 with a [context] segment",
      u"2 continuation or other lines (stack traces, payloads, text)",
      u"8/10 sampled lines start a record",
  };
  EXPECT_EQ(reasons, expected);

  reasons.clear();
  recordStartReasons(reasons, 5, u"timestamp + severity", {5, 0, 0});
  const std::vector<std::u16string> all{u"5 record starts timestamp + severity",
                                        u"5/5 sampled lines start a record"};
  EXPECT_EQ(reasons, all);
}

}  // namespace
}  // namespace qv
