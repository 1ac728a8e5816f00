/*
 * Cuts excerpts out of compressed members written to a temp folder and checks the text, byte
 * offsets, selection and errors that come back. The excerpt cases fill a request with a member and
 * a half-open byte range of the decoded log, step a reader until it has no more to do, then ask
 * for its outcome. Generated logs record where their lines start, so expected offsets are
 * computed. The last case maps errors straight to sentences, with no archive involved.
 */
#include "sources/archive/MemberExcerptReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "core/text/utf/Utf.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::Filter;
using test::Format;

// The count leaves out the final call, the one that returns false. The cap turns a reader that
// never finishes into a failed test instead of a hang. Progress must be 1.0 after a failure too,
// as the failing cases also come through here.
Result<MemberExcerpt> runToEnd(MemberExcerptReader& reader, int* steps = nullptr) {
  int count = 0;
  while (reader.step()) {
    ++count;
    EXPECT_LT(count, 10'000);
    if (count >= 10'000) break;
  }
  if (steps != nullptr) *steps = count;
  EXPECT_EQ(reader.progress(), 1.0);
  return reader.outcome();
}

CompressedMemberRef compressedMemberOf(const std::string& path, const std::string& entry = {}) {
  return test::memberOf(path, entry, true);
}

struct Log {
  std::string text;
  std::vector<std::uint64_t> lineStarts;
};

Log makeLog(std::size_t lines) {
  Log log;
  for (std::size_t i = 0; i < lines; ++i) {
    log.lineStarts.push_back(log.text.size());
    log.text += "line " + std::to_string(i) + " level=INFO message for the result search\n";
  }
  return log;
}

TEST(MemberExcerptReaderTest, OpenAtMatchShowsContextWithUniformLineEnds) {
  test::TempFolder folder;
  Log log = makeLog(400'000);  // about 20 MB
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, log.text);
  const std::size_t hit = 300'000;
  MemberExcerptRequest request;
  request.member = compressedMemberOf(path);
  // The range covers the digits alone: 5 skips "line " and 11 ends after the six digits of 300000.
  request.range = {log.lineStarts[hit] + 5, log.lineStarts[hit] + 11};
  request.contextLines = 40;
  MemberExcerptReader reader(request, {});
  EXPECT_EQ(reader.outcome().error().kind, ErrorKind::ShareBusy);
  int steps = 0;
  auto excerpt = runToEnd(reader, &steps);
  ASSERT_TRUE(excerpt) << excerpt.error().context;
  EXPECT_GT(steps, 2);  // read in slices of at most 8 MiB
  EXPECT_EQ(excerpt->byteStart, log.lineStarts[hit - 40]);
  // The end leaves out the line feed of the last context line: line hit + 41 starts one byte after
  // it.
  EXPECT_EQ(excerpt->byteEnd, log.lineStarts[hit + 41] - 1);
  std::string expected;
  for (std::size_t i = hit - 40; i <= hit + 40; ++i) {
    std::string line = log.text.substr(log.lineStarts[i], log.lineStarts[i + 1] - log.lineStarts[i] - 1);
    expected += line + (i < hit + 40 ? "\r\n" : "");
  }
  EXPECT_EQ(toUtf8(excerpt->text), expected);
  // With context lines asked for, the selection spans the whole matching line although the range
  // covers just its number.
  std::string selected =
      toUtf8(excerpt->text.substr(excerpt->selectionStart, excerpt->selectionEnd - excerpt->selectionStart));
  EXPECT_EQ(selected, "line 300000 level=INFO message for the result search");
  // The log is decoded once: up to the result and the slack after it, never again for the cut.
  EXPECT_LT(excerpt->decodedTotal, request.range.end + 8'000'000);
}

TEST(MemberExcerptReaderTest, CopyLineAndCopyMatchOfAMember) {
  test::TempFolder folder;
  Log log = makeLog(2'000);
  std::string path = folder.path("bundle.7z");
  test::writeArchive(path, Format::SevenZip, Filter::None,
                     {{"other.log", "x\n"}, {"logs/app.log", log.text}});
  MemberExcerptRequest request;
  request.member = compressedMemberOf(path, "logs/app.log");
  request.range = {log.lineStarts[1'500] + 5, log.lineStarts[1'500] + 11};
  request.budget = 134'217'728;
  MemberExcerptReader line(request, {});
  auto copied = runToEnd(line);
  ASSERT_TRUE(copied);
  EXPECT_EQ(toUtf8(copied->text), "line 1500 level=INFO message for the result search");
  EXPECT_EQ(copied->selectionStart, 5u);
  EXPECT_EQ(copied->selectionEnd, 11u);

  request.wholeLines = false;
  MemberExcerptReader match(request, {});
  auto matched = runToEnd(match);
  ASSERT_TRUE(matched);
  EXPECT_EQ(toUtf8(matched->text), "1500 l");
  EXPECT_EQ(matched->byteStart, request.range.start);
}

TEST(MemberExcerptReaderTest, Failures) {
  test::TempFolder folder;
  std::string longLine = folder.path("long.log.zst");
  std::string noise(2 << 20, 'a');
  std::uint32_t seed = 12345;
  // Scrambled letters from a fixed seed keep the 2 MiB line from compressing to almost nothing and
  // give the same file on each run.
  for (char& c : noise) c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
  test::writeCompressed(longLine, Filter::Zstd, "head\n" + noise + "\ntail\n");
  std::string shortLog = folder.path("short.log.gz");
  test::writeCompressed(shortLog, Filter::Gzip, "only a little\n");
  std::string replaced = folder.path("replaced.log.gz");
  test::writeCompressed(replaced, Filter::Gzip, "first\n");
  // The reference has to be taken before the rename below: taken later it would describe the
  // archive that now lies under this path, and there would be no change to detect.
  CompressedMemberRef seenBefore = compressedMemberOf(replaced);
  std::string other = folder.path("other.gz");
  test::writeCompressed(other, Filter::Gzip, "second\n");
  std::rename(other.c_str(), replaced.c_str());

  struct Case {
    CompressedMemberRef member;
    ExcerptRange range;
    ErrorKind kind;
    const char* context;
  };
  // The first range falls inside the long line, which begins at byte 5, after "head\n". The second
  // starts at 100 in a log of 14 bytes, which is reported as a changed archive.
  const Case kCases[] = {
      {compressedMemberOf(longLine),
       {1'000'000, 1'000'010},
       ErrorKind::InvalidData,
       "member excerpt: line longer than the budget"},
      {compressedMemberOf(shortLog),
       {100, 110},
       ErrorKind::FileChanged,
       "member excerpt: shorter than the result"},
      {seenBefore, {0, 3}, ErrorKind::FileChanged, "member excerpt: another archive"},
      {compressedMemberOf(folder.path("gone.log.gz")), {0, 3}, ErrorKind::NotFound, "archive open"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.context);
    MemberExcerptRequest request;
    request.member = c.member;
    request.range = c.range;
    request.budget = 134'217'728;
    MemberExcerptReader reader(request, {});
    auto outcome = runToEnd(reader);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, c.kind);
    EXPECT_STREQ(outcome.error().context, c.context);
  }
  // Each reader was destroyed at the end of its loop pass, so a failure that kept its reader place
  // would show here.
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Search), 0u);
}

TEST(MemberExcerptReaderTest, ExcerptLargerThanTheBudget) {
  test::TempFolder folder;
  Log log = makeLog(1'000);
  std::string path = folder.path("app.log.xz");
  test::writeCompressed(path, Filter::Xz, log.text);
  MemberExcerptRequest request;
  request.member = compressedMemberOf(path);
  request.range = {0, 5'000};
  request.wholeLines = false;
  request.budget = 4'096;
  MemberExcerptReader reader(request, {});
  auto outcome = runToEnd(reader);
  ASSERT_FALSE(outcome);
  EXPECT_STREQ(outcome.error().context, "member excerpt: larger than the limit");
}

TEST(MemberExcerptReaderTest, WaitsForAReaderPlaceAndStopsWhenCancelled) {
  test::TempFolder folder;
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, "a\nb\n");
  // These two sources must stay open for the whole test: they hold the places the reader below
  // waits for.
  auto one = ArchiveStreamSource::open(utf8ToUtf16(path), {});
  auto two = ArchiveStreamSource::open(utf8ToUtf16(path), {});
  ASSERT_TRUE(one && two);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  MemberExcerptRequest request;
  request.member = compressedMemberOf(path);
  request.range = {2, 3};
  MemberExcerptReader reader(request, flag);
  // A reader without a place returns true, meaning call again, and names the delay before the next
  // try. Cancelling must end that wait while both places are still taken.
  EXPECT_TRUE(reader.step());
  EXPECT_EQ(reader.retryDelayMs(), MemberExcerptReader::kBusyRetryMs);
  flag->store(true);
  EXPECT_FALSE(reader.step());
  EXPECT_EQ(reader.outcome().error().kind, ErrorKind::Cancelled);
}

TEST(MemberExcerptReaderTest, ErrorSentences) {
  struct Case {
    ErrorKind kind;
    std::u16string expected;
    // Rows that keep this default check the sentence for the kind alone. For InvalidData the
    // context decides between a line too long and a damaged archive.
    const char* context = "x";
  };
  const Case kCases[] = {
      {ErrorKind::NotFound, u"the archive or its entry is no longer there"},
      {ErrorKind::FileChanged, u"the archive was replaced since the search - search again"},
      {ErrorKind::InvalidData, u"the line is too long to show from here"},
      // The archive reader's own: a damaged archive, whatever the length of its lines.
      {ErrorKind::InvalidData, archiveErrorText(ArchiveFailure::Damaged), "archive_read_data"},
      {ErrorKind::InvalidData, archiveErrorText(ArchiveFailure::Damaged), "archive source"},
      {ErrorKind::Cancelled, u"cancelled"},
      {ErrorKind::Unsupported, archiveErrorText(ArchiveFailure::Unsupported)},
      {ErrorKind::LimitExceeded, archiveErrorText(ArchiveFailure::SafetyLimit)},
      {ErrorKind::SharingViolation, archiveErrorText(ArchiveFailure::Unreadable)},
      {ErrorKind::TimedOut, archiveErrorText(ArchiveFailure::Unreadable)},
      {ErrorKind::ShareBusy, archiveErrorText(ArchiveFailure::ReadersBusy)},
      {ErrorKind::ForensicRefused, archiveErrorText(ArchiveFailure::Damaged)},
      {static_cast<ErrorKind>(40), archiveErrorText(ArchiveFailure::Damaged)},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(excerptErrorText(makeError(c.kind, c.context)), c.expected) << int(c.kind) << " " << c.context;
}

}  // namespace
}  // namespace qv
