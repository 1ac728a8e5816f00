/*
 * Exercises how a document session reads the times of its records, answers go-to-time requests and
 * works out caret columns. The fixture writes the content to a temporary file, opens a session on
 * it and hands over the harness's executor and change callback. Work runs in the background, so a
 * test asks for something and then polls through the harness, which takes the session's changes
 * before each check. Where no time job can run, the tests expect an answer straight away instead
 * of waiting.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SessionTestSupport.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimestampParse.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// One JSON record a second from 10:00:00 UTC on; every line is 60 bytes.
std::string timedLines(int count) {
  std::string text;
  char line[80];
  for (int i = 0; i < count; ++i) {
    // The padded fields keep the lines equally long, so record i starts at byte 60 * i. Record
    // 3600 would read 11:00:00, and from record 50400 on the hour would pass 23, so the count must
    // not exceed 50400.
    std::snprintf(line, sizeof line,
                  "{\"ts\":\"2026-12-14T%02d:%02d:%02dZ\",\"level\":\"info\",\"msg\":\"r%05d\"}\n",
                  10 + i / 3600, i / 60 % 60, i % 60, i);
    text += line;
  }
  return text;
}

constexpr std::uint64_t kLineBytes = 60;

TimeTarget targetAt(std::u16string_view text) {
  auto target = makeTimeTarget(parseTimestamp(text));
  EXPECT_TRUE(target);
  // EXPECT_TRUE does not end the test, so a failed conversion still has to return something; the
  // default target avoids reading an empty optional.
  return target.value_or(TimeTarget{});
}

class DocumentSessionTimeTest : public testing::Test {
 protected:
  // The returned reference is good only while session_ holds this session; a second call in the
  // same test replaces it.
  DocumentSession& open(const std::string& content, DocumentOptions options = {}, bool withExecutor = true) {
    const std::string path = folder_.write("app.log", content);
    auto made = createDocumentSession(1, utf8ToUtf16(path), std::move(options),
                                      withExecutor ? harness_.executor() : nullptr, harness_.callback());
    EXPECT_TRUE(made);
    session_ = std::move(*made);
    return *session_;
  }

  bool waitForState(TimeSpanState state) {
    return harness_.waitFor(*session_, [&] { return session_->timeSpan(true).state == state; });
  }

  // Taking an answer uses it up, so the predicate stores it in the same step. After a timeout the
  // result is empty and the caller's ASSERT_TRUE fails.
  std::optional<GoToTimeAnswer> waitForAnswer() {
    std::optional<GoToTimeAnswer> answer;
    harness_.waitFor(*session_,
                     [&] { return (answer = session_->timeLookups().takeTimeAnswer()).has_value(); });
    return answer;
  }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  // Declared last so that it is destroyed first, while the executor it got as a raw pointer and
  // the folder with its file still exist.
  std::unique_ptr<DocumentSession> session_;
};

TEST_F(DocumentSessionTimeTest, TimesAreReadInTheBackgroundAndGoToTimeFindsTheNearestRecord) {
  const std::string content = timedLines(600);
  ASSERT_EQ(content.size(), 600 * kLineBytes);
  DocumentSession& doc = open(content);
  ASSERT_EQ(doc.formatReference().kind, kFormatJsonl);
  const TimeSpanState first = doc.timeSpan(true).state;
  // The executor may finish before this check runs, so both states are right.
  EXPECT_TRUE(first == TimeSpanState::reading || first == TimeSpanState::complete);
  ASSERT_TRUE(waitForState(TimeSpanState::complete));
  const TimeSpan span = doc.timeSpan(false);
  EXPECT_EQ(span.summary.range.countUtc, 600u);
  EXPECT_EQ(span.summary.range.minUtc, parseTimestamp(u"2026-12-14T10:00:00Z").ticks);
  EXPECT_EQ(span.summary.range.maxUtc, parseTimestamp(u"2026-12-14T10:09:59Z").ticks);

  // 10:05:00.4 lies nearer the record of 10:05:00 (the 301st) than that of 10:05:01.
  const TimeTarget target = targetAt(u"2026-12-14T10:05:00.4Z");
  doc.timeLookups().requestTimeLookup(target);
  const auto answer = waitForAnswer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->message.empty()) << toUtf8(answer->message);
  ASSERT_TRUE(answer->record);
  // Record 300 starts at 300 * 60 = 18000; the target is 0.4 s after it and 0.6 s before the next
  // one.
  EXPECT_EQ(answer->record->position, 300 * kLineBytes);
  EXPECT_EQ(answer->target, target);
  EXPECT_FALSE(doc.timeLookups().takeTimeAnswer()) << "an answer is given once";
}

TEST_F(DocumentSessionTimeTest, PlainTextHasNoTimesAndAnswersGoToTimeAtOnce) {
  DocumentSession& doc = open("just words\nmore words\n");
  EXPECT_EQ(doc.timeSpan(true).state, TimeSpanState::noTimes);
  EXPECT_FALSE(doc.timeLookups().startTimeJob(std::nullopt));
  doc.timeLookups().requestTimeLookup(targetAt(u"2026-12-14T10:00:00Z"));
  // There is no wait here: the answer must be ready once the request returns, with neither a
  // record nor a message.
  const auto answer = doc.timeLookups().takeTimeAnswer();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->record);
  EXPECT_TRUE(answer->message.empty());
}

TEST_F(DocumentSessionTimeTest, ALargeFileIsReadOnlyWhenItsTimesAreAskedFor) {
  DocumentOptions options;
  // 100 lines of 60 bytes make 6000, well over this limit, so asking for the span must not start a
  // job by itself.
  options.timeIndexLimit = 1000;
  DocumentSession& doc = open(timedLines(100), options);
  EXPECT_EQ(doc.timeSpan(true).state, TimeSpanState::notRead);
  EXPECT_FALSE(doc.timeLookups().timeJobRunning());
  doc.timeLookups().ensureTimeIndex();
  ASSERT_TRUE(waitForState(TimeSpanState::complete));
  EXPECT_EQ(doc.timeSpan(false).summary.range.countUtc, 100u);
}

TEST_F(DocumentSessionTimeTest, ANewFormatContextStartsTheTimesAgain) {
  DocumentSession& doc = open(timedLines(50));
  ASSERT_TRUE(waitForState(TimeSpanState::complete));
  const TimeKey before = doc.timeLookups().timeKey();
  // Setting the selection already in force is enough to change the key, and the times read so far
  // no longer count.
  doc.setFormat(doc.formatSelection());
  EXPECT_NE(doc.timeLookups().timeKey(), before);
  EXPECT_EQ(doc.timeSpan(false).state, TimeSpanState::notRead);
  ASSERT_TRUE(waitForState(TimeSpanState::complete));
}

TEST_F(DocumentSessionTimeTest, WithoutAnExecutorNoTimeJobStarts) {
  DocumentSession& doc = open(timedLines(10), {}, false);
  EXPECT_FALSE(doc.timeLookups().startTimeJob(std::nullopt));
  EXPECT_EQ(doc.timeSpan(true).state, TimeSpanState::notRead);
  doc.timeLookups().requestTimeLookup(targetAt(u"2026-12-14T10:00:00Z"));
  const auto answer = doc.timeLookups().takeTimeAnswer();
  ASSERT_TRUE(answer);
  // This log does have times, so the answer carries a message, where the one for plain text has
  // none.
  EXPECT_EQ(answer->message, kLookupNotStarted);
}

// A caret 5 MiB into one line: the window walks back at most 4 MiB, so the column is unknown until the
// column job has counted from the line start; later carets in that piece are exact at once.
TEST_F(DocumentSessionTimeTest, ADeepCaretGetsItsColumnFromTheColumnJob) {
  const std::uint64_t longLine = 5 * 1'048'576 + 300;
  std::string content(longLine, 'a');
  content += "\nnext\n";
  DocumentSession& doc = open(content);
  // The caret is 290 bytes short of the line's end, so caret + 200 further down still falls in the
  // same line.
  const std::uint64_t caret = 5 * 1'048'576 + 10;

  auto position = doc.caretPosition(caret);
  ASSERT_TRUE(position);
  EXPECT_FALSE(position->exact);
  // Columns count from 1, so 0 can stand for unknown.
  EXPECT_EQ(position->column, 0u);
  ASSERT_TRUE(doc.columnJob());
  const auto job = doc.columnJob();
  ASSERT_TRUE(doc.caretPosition(caret));
  EXPECT_EQ(doc.columnJob(), job) << "the same target starts no second job";

  ASSERT_TRUE(harness_.waitFor(doc, [&] { return doc.columnCache().valid; }));
  position = doc.caretPosition(caret);
  ASSERT_TRUE(position);
  EXPECT_TRUE(position->exact);
  EXPECT_EQ(position->column, caret + 1);
  EXPECT_EQ(position->lineStart, 0u);
  position = doc.caretPosition(caret + 200);
  ASSERT_TRUE(position);
  EXPECT_TRUE(position->exact);
  EXPECT_EQ(position->column, caret + 201);
  EXPECT_EQ(doc.columnJob(), job);

  ASSERT_TRUE(harness_.waitForIndex(doc));
  position = doc.caretPosition(longLine + 1);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->column, 1u);
  EXPECT_TRUE(position->lineNumberKnown);
  EXPECT_EQ(position->lineNumber, 2u);
}

}  // namespace
}  // namespace qv
