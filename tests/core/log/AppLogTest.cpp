/*
 * Drives the application log with chosen times and a recording sink and checks what reaches
 * memory, the file sink and the notification. An entry is cleaned, numbered and then sent to the
 * memory window, the sink or both, depending on two separate levels. The burst limit affects the
 * sink alone, while the entry and byte caps affect memory alone. Most tests own their log, so
 * sequence numbers start at 1 and can be compared exactly, but the last one uses the log shared by
 * the process and has to measure from a starting point.
 */
#include "core/log/AppLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

// Tests pass times counted from this fixed point, so the burst window moves when they say so and
// not with the real clock.
constexpr std::int64_t kT0 = 133'000'000'000'000'000;  // a time in 2022

// Keeps a copy of every entry it receives. It has no lock of its own, so the test with several
// threads depends on the log handing over one entry at a time, and the entries may be read once
// the writers are done.
struct RecordingSink : ILogSink {
  void write(const LogEntry& entry) override { entries.push_back(entry); }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const auto& e : entries) out.push_back(e.text);
    return out;
  }
  std::vector<LogEntry> entries;
};

std::u16string numbered(int i) {
  return asciiToUtf16("entry " + std::to_string(i));
}

TEST(SanitizeLogText, CutsLongTextsAndBlanksControlCharacters) {
  const std::u16string longText(2000, u'x');
  const std::u16string cut = sanitizeLogText(longText);
  // The result has 1025 units: 1024 of the text and the ellipsis. A text of exactly 1024 is left
  // alone.
  EXPECT_EQ(cut, std::u16string(1024, u'x') + u"\u2026");
  EXPECT_EQ(sanitizeLogText(std::u16string(1024, u'y')), std::u16string(1024, u'y'));
  // The literal is split because a hex escape takes in every hex digit that follows, so the e
  // would become part of \x7F. Each control character turns into one blank, including the last,
  // which leaves a blank at the end.
  EXPECT_EQ(sanitizeLogText(u"a\tb\nc\rd\x7F"
                            u"e\x01"),
            u"a b c d e ");
  // The cut text is one unit over the limit. A second pass must still give the same result, so
  // that a text cleaned twice does not collect ellipses.
  EXPECT_EQ(sanitizeLogText(cut), cut) << "a second pass changes nothing";

  // A surrogate pair across the cut stays whole or goes whole.
  std::u16string pairAtCut = std::u16string(1023, u'x') + u"\U0001F600" + u"tail";
  // The pair sits at units 1023 and 1024, so a cut after 1024 units would keep its first half
  // alone. The cut moves back to 1023 instead.
  EXPECT_EQ(sanitizeLogText(pairAtCut), std::u16string(1023, u'x') + u"\u2026");
}

TEST(AppLog, BurstLimitHoldsBackAndCountsOnTheNextWindow) {
  AppLog log;
  auto sink = std::make_shared<RecordingSink>();
  log.setFileSink(sink, LogLevel::Info);

  // Sixty entries fall into one window of a second. The sink takes 50 and the last 10 are held
  // back.
  for (int i = 0; i < 60; ++i)
    log.write(LogCategory::Search, LogLevel::Warn, numbered(i), {}, kT0 + i * 1000);
  ASSERT_EQ(sink->entries.size(), 50u);
  EXPECT_EQ(sink->entries.back().text, u"entry 49");

  log.write(LogCategory::Search, LogLevel::Warn, u"next second", {}, kT0 + kTicksPerSecond);
  // The 50 entries so far, then the summary and the entry that opened the new window. The window
  // ends at exactly one second, since that is where this entry lies.
  ASSERT_EQ(sink->entries.size(), 52u);
  const LogEntry& summary = sink->entries[50];
  EXPECT_EQ(summary.text, u"10 log entries were not written to the file (burst limit)");
  EXPECT_EQ(summary.level, LogLevel::Warn);
  EXPECT_EQ(summary.category, LogCategory::Application);
  EXPECT_TRUE(summary.detail.empty());
  // Held back entries use up their numbers, so this write is number 61. The summary borrows that
  // number and takes none of its own, which keeps the numbering free of gaps in memory.
  EXPECT_EQ(summary.sequence, 61u);
  EXPECT_EQ(summary.time, kT0 + kTicksPerSecond);
  EXPECT_EQ(sink->entries[51].text, u"next second");
  EXPECT_EQ(sink->entries[51].sequence, 61u);
  EXPECT_EQ(log.counters().heldBack, 10u);

  // Nothing held back in that window: the following one begins without a summary, and so does one
  // whose time lies before the window (a clock set back).
  log.write(LogCategory::Search, LogLevel::Warn, u"two seconds", {}, kT0 + 2 * kTicksPerSecond);
  log.write(LogCategory::Search, LogLevel::Warn, u"set back", {}, kT0);
  const auto texts = sink->texts();
  EXPECT_EQ(std::vector<std::u16string>(texts.begin() + 52, texts.end()),
            (std::vector<std::u16string>{u"two seconds", u"set back"}));
  // Sixty, one and two writes, all kept in memory. The summary is made for the sink and is not
  // among them.
  EXPECT_EQ(log.counters().entries, 63u) << "the memory window has no burst limit";
}

TEST(AppLog, LevelsDecideWhereAnEntryGoesAndWhetherItUsesASequenceNumber) {
  AppLog log;
  auto sink = std::make_shared<RecordingSink>();
  log.setFileSink(sink, LogLevel::Info);

  log.write(LogCategory::Application, LogLevel::Trace, u"dropped", {}, kT0);
  log.write(LogCategory::Application, LogLevel::Debug, u"memory only", {}, kT0);
  log.write(LogCategory::Application, LogLevel::Info, u"both", {}, kT0);

  // Without a setting, memory keeps DEBUG and above. The sink was attached at INFO and therefore
  // gets one of the two kept entries.
  auto batch = log.entriesSince(0, std::nullopt, LogLevel::Trace);
  ASSERT_EQ(batch.entries.size(), 2u);
  EXPECT_EQ(batch.entries[0].sequence, 1u) << "the dropped TRACE entry used no number";
  EXPECT_EQ(batch.entries[1].sequence, 2u);
  EXPECT_EQ(batch.lastSequence, 2u);
  EXPECT_EQ(sink->texts(), std::vector<std::u16string>{u"both"});

  // A file level below the memory level: the entry reaches the file only, and is still numbered.
  log.setFileSink(sink, LogLevel::Trace);
  log.write(LogCategory::Application, LogLevel::Trace, u"file only", {}, kT0);
  // Attaching a sink replays what memory holds at its level, so from here on the checks look at
  // the last entry and not at the whole list.
  EXPECT_EQ(sink->entries.back().text, u"file only");
  EXPECT_EQ(sink->entries.back().sequence, 3u);
  // Entry 3 was numbered for the file but not stored in memory, so a reader of the memory window
  // can meet gaps in the sequence.
  EXPECT_EQ(log.entriesSince(2, std::nullopt, LogLevel::Trace).entries.size(), 0u);

  log.setMemoryLevel(LogLevel::Trace);
  log.setFileSink(nullptr, LogLevel::Info);
  log.write(LogCategory::Application, LogLevel::Trace, u"kept", {}, kT0);
  EXPECT_EQ(log.entriesSince(3, std::nullopt, LogLevel::Trace).entries.at(0).text, u"kept");
  EXPECT_EQ(sink->entries.back().text, u"file only") << "a removed sink receives nothing";
}

TEST(AppLog, EntriesAreStoredCleaned) {
  AppLog log;
  log.write(LogCategory::Export, LogLevel::Info, std::u16string(2000, u'a'), u"/tmp/a\tb", kT0);
  const auto entry = log.entriesSince(0, std::nullopt, LogLevel::Trace).entries.at(0);
  EXPECT_EQ(entry.text.size(), 1025u);
  EXPECT_EQ(entry.text.back(), u'\u2026');
  EXPECT_EQ(entry.detail, u"/tmp/a b");
  EXPECT_EQ(entry.time, kT0);
  EXPECT_EQ(entry.category, LogCategory::Export);
  // An entry counts 88 bytes plus two for each UTF-16 unit after cleaning: 1025 for the cut text
  // and 8 for the detail. Counting the raw text would give a far larger sum.
  EXPECT_EQ(log.counters().bytes, 88u + 2 * (1025 + 8));
}

TEST(AppLog, MemoryWindowKeepsItsEntryCap) {
  AppLog log;
  // One entry more than the cap of 5000. The oldest leaves and is counted as dropped.
  for (int i = 1; i <= 5'001; ++i) log.write(LogCategory::Application, LogLevel::Info, numbered(i), {}, kT0);
  const auto counters = log.counters();
  EXPECT_EQ(counters.entries, 5'000u);
  EXPECT_EQ(counters.dropped, 1u);
  const auto batch = log.entriesSince(0, std::nullopt, LogLevel::Trace);
  ASSERT_EQ(batch.entries.size(), 5'000u);
  EXPECT_EQ(batch.entries.front().text, u"entry 2");
  EXPECT_EQ(batch.entries.back().text, u"entry 5001");
}

TEST(AppLog, MemoryWindowKeepsItsByteCap) {
  AppLog log;
  // Each entry counts 88 + 2 * 1000 (its text) + 2 * 1000 (its detail) bytes.
  const std::u16string thousand(1000, u'k');
  for (int i = 0; i < 1'000; ++i)
    log.write(LogCategory::Application, LogLevel::Info, thousand, thousand, kT0);
  auto counters = log.counters();
  // An entry takes 4088 bytes, so 513 fit: they use 2,097,144 of 2,097,152 bytes. The other 487
  // are counted as dropped.
  EXPECT_EQ(counters.entries, 2'097'152u / 4'088);
  EXPECT_LE(counters.bytes, 2'097'152u);
  EXPECT_EQ(counters.entries + counters.dropped, 1'000u);

  // Texts are cut before they count, so one entry can outgrow only a smaller limit than the default; such
  // an entry stays on its own until the next one arrives.
  AppLog big(AppLog::Limits{5'000, 4'096, 50});
  // This log has a byte cap of 4096. The small entry fits and is then pushed out by the next one,
  // as the remaining sequence number 2 shows.
  big.write(LogCategory::Application, LogLevel::Info, u"small", {}, kT0);
  big.write(LogCategory::Application, LogLevel::Info, std::u16string(1024, u'h'), std::u16string(5000, u'p'),
            kT0);
  counters = big.counters();
  EXPECT_EQ(counters.entries, 1u);
  // The text of 1024 units is kept whole and the detail is cut to 1025, which makes 4186 bytes, 90
  // above the cap. Dropping it at once would lose the newest entry, so the log keeps it.
  EXPECT_EQ(counters.bytes, 88u + 2 * (1024 + 1025));
  EXPECT_EQ(big.entriesSince(0, std::nullopt, LogLevel::Trace).entries.at(0).sequence, 2u);
  big.write(LogCategory::Application, LogLevel::Info, u"after", {}, kT0);
  EXPECT_EQ(big.counters().entries, 1u);
  EXPECT_EQ(big.entriesSince(0, std::nullopt, LogLevel::Trace).entries.at(0).text, u"after");
}

TEST(AppLog, AttachingASinkReplaysTheEntriesAtItsLevel) {
  AppLog log;
  for (int i = 0; i < 10; ++i) log.write(LogCategory::Application, LogLevel::Info, numbered(i), {}, kT0);
  log.write(LogCategory::Application, LogLevel::Error, u"first error", {}, kT0);
  log.write(LogCategory::Alerts, LogLevel::Error, u"second error", {}, kT0);

  auto sink = std::make_shared<RecordingSink>();
  log.setFileSink(sink, LogLevel::Warn);
  // The ten INFO entries lie below the sink's level and are not replayed. The errors arrive in
  // their old order with the numbers they got when written, hence 12 for the second.
  EXPECT_EQ(sink->texts(), (std::vector<std::u16string>{u"first error", u"second error"}));
  EXPECT_EQ(sink->entries[1].sequence, 12u);
}

TEST(AppLog, EntriesSinceFiltersByCategoryAndLevel) {
  AppLog log;
  log.write(LogCategory::Search, LogLevel::Info, u"s1", {}, kT0);
  log.write(LogCategory::Alerts, LogLevel::Warn, u"a1", {}, kT0);
  log.write(LogCategory::Search, LogLevel::Debug, u"s2", {}, kT0);
  log.write(LogCategory::Search, LogLevel::Error, u"s3", {}, kT0);

  struct Case {
    // Exclusive: entries with a higher number are returned, so a reader can pass the last number
    // it has seen.
    std::uint64_t after;
    std::optional<LogCategory> category;
    LogLevel minLevel;
    std::vector<std::u16string> texts;
  };
  const Case cases[] = {
      {0, std::nullopt, LogLevel::Trace, {u"s1", u"a1", u"s2", u"s3"}},
      {0, LogCategory::Search, LogLevel::Trace, {u"s1", u"s2", u"s3"}},
      {0, LogCategory::Search, LogLevel::Info, {u"s1", u"s3"}},
      {1, LogCategory::Search, LogLevel::Info, {u"s3"}},
      {2, std::nullopt, LogLevel::Trace, {u"s2", u"s3"}},
      {4, std::nullopt, LogLevel::Trace, {}},
      {0, LogCategory::Shell, LogLevel::Trace, {}},
  };
  for (const auto& c : cases) {
    const auto batch = log.entriesSince(c.after, c.category, c.minLevel);
    std::vector<std::u16string> texts;
    for (const auto& e : batch.entries) texts.push_back(e.text);
    EXPECT_EQ(texts, c.texts) << "after " << c.after;
    // The last number is that of the log, not of the last match. It stays 4 when the filters
    // return nothing, so a reader can go on from there without scanning the same entries again.
    EXPECT_EQ(batch.lastSequence, 4u);
  }
}

TEST(AppLog, NotifiesOncePerBatchOutsideTheLock) {
  AppLog log;
  int calls = 0;
  std::size_t seenInCallback = 0;
  // The callback reads the log it was called from. If the log called it while holding its lock,
  // this read would wait for that lock forever.
  log.setNotify([&] {
    ++calls;
    // Reading from the callback must not deadlock: it runs after the lock is released.
    seenInCallback = log.entriesSince(0, std::nullopt, LogLevel::Trace).entries.size();
  });

  log.write(LogCategory::Application, LogLevel::Info, u"one", {}, kT0);
  log.write(LogCategory::Application, LogLevel::Info, u"two", {}, kT0);
  // The second entry causes no call because the first notification is still pending. It stays so
  // until clearPending(), which lets a slow reader fetch several entries at once.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenInCallback, 1u);

  log.write(LogCategory::Application, LogLevel::Trace, u"not kept", {}, kT0);
  log.clearPending();
  // Nothing is pending now, so a call would be possible. The entry stays out of memory and must
  // not use up the notification, which the next write still gets.
  log.write(LogCategory::Application, LogLevel::Trace, u"not kept either", {}, kT0);
  EXPECT_EQ(calls, 1) << "an entry that stays out of memory tells nobody";
  log.write(LogCategory::Application, LogLevel::Info, u"three", {}, kT0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seenInCallback, 3u);

  log.setNotify(nullptr);
  // Cleared so that a pending notification cannot be the reason for the silence. The removed
  // callback is.
  log.clearPending();
  log.write(LogCategory::Application, LogLevel::Info, u"four", {}, kT0);
  EXPECT_EQ(calls, 2);
}

TEST(AppLog, WritersOnManyThreadsReachTheSinkInSequenceOrder) {
  // The burst limit lies far above the 2000 entries of this test, so none is held back. The entry
  // and byte caps are not reached either.
  AppLog log(AppLog::Limits{5'000, 2'097'152, 1'000'000});
  auto sink = std::make_shared<RecordingSink>();
  log.setFileSink(sink, LogLevel::Info);
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The log is shared by reference, but t must be copied, because the loop changes it while the
    // threads run.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kPerThread; ++i) log.add(LogCategory::Application, LogLevel::Info, numbered(t), {});
    });
  }
  // All writers must end before the entries are read, since the sink has no lock.
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(sink->entries.size(), static_cast<std::size_t>(kThreads * kPerThread));
  // Number and hand-over must happen as one step. If a thread could take a number and be overtaken
  // before writing, two neighbours here would be swapped.
  for (std::size_t i = 0; i < sink->entries.size(); ++i) EXPECT_EQ(sink->entries[i].sequence, i + 1);
  EXPECT_EQ(log.counters().entries, static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(AppLog, WritersUseTheProcessLogAtTheirLevels) {
  AppLog& log = AppLog::instance();
  log.setMemoryLevel(LogLevel::Debug);
  // Other tests in the process may have written to this log, so the test notes the last number and
  // later asks for what came after it.
  const std::uint64_t before = log.entriesSince(0, std::nullopt, LogLevel::Trace).lastSequence;
  appLogDebug(LogCategory::Monitoring, u"d", u"/p");
  appLog(LogCategory::Monitoring, u"i");
  // This writer logs at WARN, as the third expected level shows, although its name does not
  // mention a level.
  logToOutput(LogCategory::Monitoring, u"w");
  appLogError(LogCategory::Monitoring, u"e");
  const auto batch = log.entriesSince(before, LogCategory::Monitoring, LogLevel::Trace);
  ASSERT_EQ(batch.entries.size(), 4u);
  const LogLevel levels[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(batch.entries[i].level, levels[i]);
  EXPECT_EQ(batch.entries[0].detail, u"/p");
  EXPECT_GT(batch.entries[0].time, kT0) << "add takes the current time";
}

}  // namespace
}  // namespace qv
