#include "search/filescan/FileScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "search/definition/PredicateNode.h"
#include "search/service/SearchSession.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/file/HeldPrefixSource.h"
#include "support/VectorLevelCap.h"
#include "support/files/TempFolder.h"
#include "support/search/PieceEdgeLines.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/MemorySource.h"

namespace qv::scan {
namespace {

using test::MemorySource;

constexpr std::uint64_t kFileScanTestLineLimit = 65'536;

struct FileScanRun {
  ScanOutcome outcome = ScanOutcome::more;
  std::u16string message;
  SessionTotals totals;
  std::vector<Stored> stored;
  bool truncated = false;
  std::vector<std::u16string> excerpts;  // of the stored hits, in order
  int steps = 0;
  std::set<std::uint64_t> waits;  // the resumeDelayMs of the steps that waited
};

// Steps the scan as a job would, merging after every step, until it ends (a step that waits is followed
// by the next at once); `between` runs after each step that asks for more.
FileScanRun runFileScan(FileScan& scan, ScanContext& context, const std::function<void(int)>& between = {}) {
  SearchSession session;
  session.maxStored = 1'000'000;
  FileScanRun run;
  for (; run.steps < 100'000; ++run.steps) {
    run.outcome = scan.step(context);
    session.mergeStep(context);
    if (run.outcome == ScanOutcome::wait) {
      run.waits.insert(scan.resumeDelayMs);
      continue;
    }
    if (run.outcome != ScanOutcome::more) break;
    if (between) between(run.steps);
  }
  run.message = scan.message;
  run.totals = session.totals;
  run.stored = session.hits;
  run.truncated = session.truncated;
  for (const Stored& s : run.stored) run.excerpts.push_back(context.sourceTable->text(s.textId));
  return run;
}

// The stored hits of two runs agree in order, place, record and time.
void expectSameHits(const FileScanRun& a, const FileScanRun& b, const std::string& label) {
  ASSERT_EQ(a.stored.size(), b.stored.size()) << label;
  for (std::size_t i = 0; i < a.stored.size(); ++i) {
    const Stored& x = a.stored[i];
    const Stored& y = b.stored[i];
    EXPECT_TRUE(x.begin == y.begin && x.end == y.end && x.lineStart == y.lineStart &&
                x.recordStart == y.recordStart && x.exact == y.exact && x.time == y.time)
        << label << " hit " << i;
  }
}

std::unique_ptr<FileScan> scanOverBytes(const std::string& bytes, TextEncoding encoding = {},
                                        std::shared_ptr<const FormatContext> format = nullptr,
                                        std::shared_ptr<const DocumentLiveState> docState = nullptr) {
  auto scan = std::make_unique<FileScan>(std::make_unique<MemorySource>(bytes), encoding, bytes.size(),
                                         kFileScanTestLineLimit, std::move(format), std::move(docState), 1, 0,
                                         u"app.log");
  // The one-thread paths, step by step; FileScanSlicesTest holds the slices scanned at once to them.
  scan->setSliceThreads(1);
  return scan;
}

// How a scan of the tests gets its query: a simple query (find path) or the same as a predicate.
enum class QueryWay { simple, predicateSequential, predicateLinePath, simpleWithWindow };

void setQuery(ScanContext& context, std::u16string text, bool regex, bool matchCase, QueryWay way) {
  context.resultAllowance = 1'000'000;
  if (way == QueryWay::simple || way == QueryWay::simpleWithWindow) {
    context.query.text = text;
    context.query.regex = regex;
    context.query.matchCase = matchCase;
    context.matcher = std::move(*makeTextMatcher(context.query));
    // A window without bounds takes every line through record assembly instead of the find path.
    context.hasTimeWindow = way == QueryWay::simpleWithWindow;
    return;
  }
  const PredicateNode node = regex ? PredicateNode::regexNode(std::move(text), matchCase)
                                   : PredicateNode::textNode(std::move(text), matchCase);
  context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
  context.prefilterAllowed = way == QueryWay::predicateSequential;
}

// The byte offsets of the lines a plain reference finds `needle` in (ASCII, optionally ignoring case).
std::vector<std::uint64_t> referenceLineStarts(const std::string& bytes, std::string needle, bool matchCase) {
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  if (!matchCase) needle = lower(needle);
  std::vector<std::uint64_t> starts;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!matchCase) line = lower(line);
    if (line.find(needle) != std::string::npos) starts.push_back(start);
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return starts;
}

std::vector<std::uint64_t> hitLineStarts(const FileScanRun& run) {
  std::vector<std::uint64_t> starts;
  for (const Stored& s : run.stored) {
    if (starts.empty() || starts.back() != s.lineStart) starts.push_back(s.lineStart);
  }
  return starts;
}

// A log of about `bytes` bytes: varied lines, some CRLF, some long, "Timeout" in various cases.
std::string makeScanLog(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  const char* words[] = {"alpha", "beta", "ERROR", "warn", "timeout", "TimeOut", "user=42", "ok", "x"};
  std::string log;
  while (log.size() < bytes) {
    const int count = static_cast<int>(random() % 12);
    for (int w = 0; w < count; ++w) {
      if (w > 0) log += ' ';
      log += words[random() % std::size(words)];
    }
    if (random() % 500 == 0) log.append(20'000 + random() % 5'000, 'z');
    log += random() % 7 == 0 ? "\r\n" : "\n";
  }
  return log + "last line timeout";  // no final terminator
}

TEST(FileScanTest, EveryPathFindsWhatAPlainReferenceFinds) {
  // Over 4 MiB, so that slices and blocks end inside lines and matches.
  const std::string log = makeScanLog(4'500'000, 7);
  struct Case {
    std::u16string_view text;
    bool regex, matchCase;
    std::string needle;
  };
  const Case cases[] = {
      {u"timeout", false, true, "timeout"},
      {u"TIMEOUT", false, false, "timeout"},
      {u"user=4[0-9]", true, true, "user=42"},
  };
  const QueryWay ways[] = {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath,
                           QueryWay::simpleWithWindow};
  for (const Case& c : cases) {
    const auto expected = referenceLineStarts(log, c.needle, c.matchCase);
    ASSERT_GT(expected.size(), 1000u);
    for (QueryWay way : ways) {
      ScanContext context;
      setQuery(context, std::u16string(c.text), c.regex, c.matchCase, way);
      auto scan = scanOverBytes(log);
      const FileScanRun run = runFileScan(*scan, context);
      const std::string label = toUtf8(c.text) + " way " + std::to_string(static_cast<int>(way));
      EXPECT_EQ(run.outcome, ScanOutcome::done) << label << toUtf8(run.message);
      EXPECT_EQ(hitLineStarts(run), expected) << label;
      EXPECT_EQ(run.totals.counters[Counter::bytesSearched], log.size()) << label;
      EXPECT_GE(run.steps, 1) << label;  // more than one slice
    }
  }
}

TEST(FileScanTest, ExactHitsCarryByteOffsetsAndExcerpts) {
  // CRLF lines, a multi-byte character before the match, and a last line without a terminator.
  const std::string log = "one\r\nh\xc3\xa9 timeout\r\nnone\r\ntimeout at end";
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath}) {
    ScanContext context;
    setQuery(context, u"timeout", false, false, way);
    auto scan = scanOverBytes(log);
    const FileScanRun run = runFileScan(*scan, context);
    ASSERT_EQ(run.stored.size(), 2u);
    const Stored& a = run.stored[0];
    EXPECT_EQ(a.lineStart, 5u);
    EXPECT_EQ(a.begin, 9u);
    EXPECT_EQ(a.end, 16u);
    EXPECT_TRUE(a.exact);
    EXPECT_EQ(run.excerpts[0], u"hé timeout");
    EXPECT_EQ(run.stored[1].begin, 24u);
  }
}

TEST(FileScanTest, Utf16FilesAreSearchedAfterTheirByteOrderMark) {
  // U+0A0A holds two LF bytes that are no line end.
  const std::u16string text = u"first\u0a0a\r\nsecond timeout\nthird";
  std::string bytes = "\xff\xfe";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xff);
    bytes += static_cast<char>(c >> 8);
  }
  const TextEncoding utf16{EncodingKind::Utf16Le, 0, true};
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential}) {
    ScanContext context;
    setQuery(context, u"timeout", false, false, way);
    auto scan = scanOverBytes(bytes, utf16);
    const FileScanRun run = runFileScan(*scan, context);
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(run.stored[0].lineStart, 2u + 8 * 2);
    EXPECT_EQ(run.stored[0].line, 2u);
    EXPECT_EQ(run.stored[0].begin, 2u + 15 * 2);
    EXPECT_EQ(run.stored[0].end, 2u + 22 * 2);
    EXPECT_EQ(run.excerpts[0], u"second timeout");
    // The find path seeks the literal in the raw bytes and tests no lines.
    if (way != QueryWay::simple) {
      EXPECT_EQ(run.totals.counters[Counter::linesSearched], 3u);
    }
  }
}

TEST(FileScanTest, AnEmptyFileIsDoneAtOnce) {
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath}) {
    ScanContext context;
    setQuery(context, u"x", false, false, way);
    auto scan = scanOverBytes("");
    const FileScanRun run = runFileScan(*scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::done);
    EXPECT_EQ(run.steps, 0);
    EXPECT_EQ(run.totals.counters[Counter::bytesSearched], 0u);
    EXPECT_EQ(run.totals.counters[Counter::matches], 0u);
  }
}

TEST(FileScanTest, AFileTruncatedDuringTheScanEndsItWithTheReason) {
  const std::string log = makeScanLog(9'000'000, 3);
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath}) {
    ScanContext context;
    setQuery(context, u"timeout", false, false, way);
    auto source = std::make_unique<MemorySource>(log);
    MemorySource* memory = source.get();
    FileScan scan(std::move(source), {}, log.size(), kFileScanTestLineLimit, nullptr, nullptr, 1, 0,
                  u"app.log");
    scan.setSliceThreads(1);
    const FileScanRun run = runFileScan(scan, context, [&](int) { memory->truncate(5'000'000); });
    EXPECT_EQ(run.outcome, ScanOutcome::failed) << static_cast<int>(way);
    // The find path passes on the line finder's own sentence when the finder meets the shorter file
    // first, and its own when the hit it records lies in a part the finder had read before.
    const bool finderFirst = run.message == u"app.log: The file changed while searching";
    EXPECT_TRUE(run.message == u"app.log: the file changed while searching" ||
                (way == QueryWay::simple && finderFirst))
        << static_cast<int>(way) << " " << toUtf8(run.message);
    EXPECT_GT(run.totals.counters[Counter::matches], 0u);
  }
}

TEST(FileScanTest, AReadErrorMidFileEndsTheScanWithTheErrorsText) {
  const std::string log = makeScanLog(3'000'000, 9);
  constexpr std::uint64_t kFailingFrom = 2'000'000;
  const std::u16string reason(errorKindText(ErrorKind::IoError));
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential}) {
    ScanContext context;
    setQuery(context, u"timeout", false, false, way);
    auto source = std::make_unique<MemorySource>(log);
    source->failReadsFrom(kFailingFrom);
    FileScan scan(std::move(source), {}, log.size(), kFileScanTestLineLimit, nullptr, nullptr, 1, 0,
                  u"app.log");
    scan.setSliceThreads(1);
    const FileScanRun run = runFileScan(scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::failed) << static_cast<int>(way);
    EXPECT_EQ(run.message, u"app.log: " + reason) << static_cast<int>(way);
    EXPECT_GT(run.totals.counters[Counter::matches], 0u);
    for (const Stored& hit : run.stored) EXPECT_LT(hit.end, kFailingFrom);
  }
}

// A busy source (every archive reader in use, or the decoding still on its way) fails no path: the step
// waits, as long as the readers are in use or at once when the decoding moved on, and the scan then finds
// and counts exactly what it finds in a source that is never busy.
TEST(FileScanTest, ABusySourceWaitsAndFindsWhatItFindsWhenNotBusy) {
  const std::string log = makeScanLog(2'500'000, 11);
  const QueryWay ways[] = {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath,
                           QueryWay::simpleWithWindow};
  for (QueryWay way : ways) {
    ScanContext plainContext;
    setQuery(plainContext, u"timeout", false, false, way);
    const FileScanRun plain = runFileScan(*scanOverBytes(log), plainContext);
    ASSERT_EQ(plain.outcome, ScanOutcome::done) << toUtf8(plain.message);
    for (const char* context : {kArchiveReadersBusy, kArchiveDecodingAhead}) {
      const std::string label = std::to_string(static_cast<int>(way)) + " " + context;
      ScanContext busyContext;
      setQuery(busyContext, u"timeout", false, false, way);
      FileScan scan(std::make_unique<test::BusyOnceSource>(std::make_unique<MemorySource>(log), context), {},
                    log.size(), kFileScanTestLineLimit, nullptr, nullptr, 1, 0, u"app.log");
      scan.setSliceThreads(1);
      const FileScanRun run = runFileScan(scan, busyContext);
      EXPECT_EQ(run.outcome, ScanOutcome::done) << label << " " << toUtf8(run.message);
      expectSameHits(run, plain, label);
      for (Counter counter : {Counter::matches, Counter::bytesSearched, Counter::linesSearched})
        EXPECT_EQ(run.totals.counters[counter], plain.totals.counters[counter]) << label;
      const bool readers = std::string_view(context) == kArchiveReadersBusy;
      EXPECT_EQ(run.waits, std::set<std::uint64_t>{readers ? 100u : 0u}) << label;
    }
  }
}

// The sequential reader refills a buffer smaller than some lines: a CR LF across a refill, lines longer
// than the buffer and a line cut at a line limit larger than the buffer read as the line path reads them.
TEST(FileScanTest, TheSequentialReaderReadsLinesAcrossItsRefillsAsTheLinePathDoes) {
  std::string log = "timeout " + std::string(262'135, 'a');  // its CR is the last byte of the first read
  log += "\r\ntimeout after the seam\r\n";
  std::mt19937 random(13);
  for (int i = 0; i < 12; ++i) {
    log.append(random() % 700'000, 'b');
    log += i % 3 == 0 ? " timeout\r\n" : " timeout\n";
  }
  log.append(1'500'000, 'c');
  log += "timeout\nlast timeout";
  constexpr std::uint64_t kLongLineLimit = 1 << 20;
  FileScanRun runs[2];
  const QueryWay ways[2] = {QueryWay::predicateSequential, QueryWay::predicateLinePath};
  for (int way = 0; way < 2; ++way) {
    ScanContext context;
    setQuery(context, u"timeout", false, true, ways[way]);
    FileScan scan(std::make_unique<MemorySource>(log), {}, log.size(), kLongLineLimit, nullptr, nullptr, 1, 0,
                  u"app.log");
    scan.setSliceThreads(1);
    runs[way] = runFileScan(scan, context);
    EXPECT_EQ(runs[way].outcome, ScanOutcome::done) << toUtf8(runs[way].message);
  }
  EXPECT_EQ(hitLineStarts(runs[0]), hitLineStarts(runs[1]));
  EXPECT_EQ(hitLineStarts(runs[0])[1], 262'145u);  // after the CR LF
  for (Counter counter :
       {Counter::matches, Counter::linesSearched, Counter::recordsSearched, Counter::bytesSearched}) {
    EXPECT_EQ(runs[0].totals.counters[counter], runs[1].totals.counters[counter])
        << static_cast<int>(counter);
  }
  EXPECT_EQ(runs[0].totals.counters[Counter::matches], 16u);
}

TEST(FileScanTest, DataAppendedDuringTheScanIsNotSearched) {
  const std::string log = makeScanLog(6'000'000, 4);
  const auto expected = referenceLineStarts(log, "timeout", true);
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath}) {
    ScanContext context;
    setQuery(context, u"timeout", false, true, way);
    auto source = std::make_unique<MemorySource>(log);
    MemorySource* memory = source.get();
    FileScan scan(std::move(source), {}, log.size(), kFileScanTestLineLimit, nullptr, nullptr, 1, 0,
                  u"app.log");
    scan.setSliceThreads(1);
    const FileScanRun run = runFileScan(scan, context, [&](int) { memory->append("\ntimeout grows\n"); });
    EXPECT_EQ(run.outcome, ScanOutcome::done);
    EXPECT_EQ(hitLineStarts(run), expected);
  }
}

TEST(FileScanTest, AStopFlagEndsEveryStepWithinOneBudget) {
  const std::string log = makeScanLog(9'000'000, 5);
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateSequential, QueryWay::predicateLinePath}) {
    ScanContext context;
    std::atomic<bool> stop{false};
    context.stopFlag = &stop;
    setQuery(context, u"timeout", false, false, way);
    auto scan = scanOverBytes(log);
    ASSERT_EQ(scan->step(context), ScanOutcome::more);
    const std::uint64_t firstSlice = context.counters[Counter::bytesSearched];
    EXPECT_GT(firstSlice, 0u);
    EXPECT_LE(firstSlice, kSliceBudget + kFileScanTestLineLimit);
    context.resetStep();
    stop = true;
    EXPECT_EQ(scan->step(context), ScanOutcome::more);
    EXPECT_EQ(context.counters[Counter::bytesSearched], 0u);
  }
}

TEST(FileScanTest, AClosedOrReformattedDocumentEndsTheScan) {
  struct Case {
    const char* label;
    bool close;
    bool reformat;
    bool reload;
    std::u16string_view message;  // empty: the scan goes on
  };
  const Case cases[] = {
      {"closed", true, false, false, u"app.log was closed during the search"},
      {"format changed", false, true, false, u"app.log: its format changed during the search"},
      {"reloaded with a new format", false, true, true, u""},
  };
  for (const Case& c : cases) {
    auto state = std::make_shared<DocumentLiveState>();
    ScanContext context;
    setQuery(context, u"a", false, false, QueryWay::predicateLinePath);
    auto scan = scanOverBytes("a\nb\n", {}, nullptr, state);
    if (c.close) state->closed = 1;
    if (c.reformat) ++state->formatRevision;
    if (c.reload) ++state->replacements;
    const ScanOutcome outcome = scan->step(context);
    if (c.message.empty()) {
      EXPECT_EQ(outcome, ScanOutcome::done) << c.label;
    } else {
      EXPECT_EQ(outcome, ScanOutcome::failed) << c.label;
      EXPECT_EQ(scan->message, c.message) << c.label;
    }
  }
}

// A regular expression with a literal reads the lines that hold it from the line finder's reads of 256 KiB:
// a CR LF whose halves lie in two reads ends one line, as a lone CR or an LF at a read's end does.
TEST(FileScanTest, LineEndsAtTheEndsOfTheFindersReadsEndOneLineEach) {
  constexpr std::size_t kRead = 256 << 10;
  std::string log;
  std::uint64_t lines = 0;
  int n = 0;
  const auto fillTo = [&](std::size_t size) {
    for (; log.size() + 16 < size; ++lines, ++n)
      log += "line " + std::to_string(n) + (n % 3 == 0 ? "\r\n" : n % 5 == 0 ? "\r" : "\n");
  };
  // A hit line whose break starts at `breakAt`.
  const auto hitLineBreakingAt = [&](std::size_t breakAt, std::string_view lineBreak) {
    fillTo(breakAt - 64);
    log += "ERR7 ";
    log.append(breakAt - log.size(), 'p');
    log += lineBreak;
    ++lines;
  };
  hitLineBreakingAt(kRead - 1, "\r\n");  // the first read ends between CR and LF
  hitLineBreakingAt(2 * kRead, "\r");    // the second read, from after that LF, ends at a CR
  log += "ERR8 after a lone CR\n";
  ++lines;
  hitLineBreakingAt(3 * kRead + 20, "\n");
  fillTo(3 * kRead + 4000);
  log += "ERR9 last\r\n";
  ++lines;
  ScanContext context;
  setQuery(context, u"ERR[0-9]", true, true, QueryWay::simple);
  auto scan = scanOverBytes(log);
  const FileScanRun run = runFileScan(*scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  EXPECT_EQ(hitLineStarts(run), referenceLineStarts(log, "ERR", true));
  EXPECT_EQ(run.stored.size(), 5u);
  EXPECT_EQ(run.totals.counters[Counter::linesSearched], lines);
  EXPECT_EQ(run.totals.counters[Counter::bytesSearched], log.size());
}

TEST(FileScanTest, AnEmptyMatchAtTheEndOfALineEndsTheLine) {
  // "z*" matches empty text everywhere: each line gives its matches and the scan ends.
  for (QueryWay way : {QueryWay::simpleWithWindow, QueryWay::predicateLinePath}) {
    ScanContext context;
    setQuery(context, u"z*", true, true, way);
    auto scan = scanOverBytes("ab\n\nzz\n");
    const FileScanRun run = runFileScan(*scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::done);
    EXPECT_EQ(run.totals.counters[Counter::linesSearched], 3u);
  }
  ScanContext context;
  setQuery(context, u"z*", true, true, QueryWay::simpleWithWindow);
  auto scan = scanOverBytes("ab\n");
  const FileScanRun run = runFileScan(*scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done);
  EXPECT_LE(run.totals.counters[Counter::matches], 3u);  // at most at 0, 1 and the line's end
}

TEST(FileScanTest, ALineLongerThanTheLimitIsOneLineInPieces) {
  for (std::size_t before : {std::size_t{200'000}, std::size_t{10'000'000}}) {
    const std::string log =
        "head\n" + std::string(before, 'q') + "needle" + std::string(100, 'q') + "\ntail\n";
    for (QueryWay way :
         {QueryWay::simpleWithWindow, QueryWay::predicateSequential, QueryWay::predicateLinePath}) {
      const std::string label = std::to_string(before) + " way " + std::to_string(static_cast<int>(way));
      ScanContext context;
      setQuery(context, u"needle", false, false, way);
      auto scan = scanOverBytes(log);
      const FileScanRun run = runFileScan(*scan, context);
      EXPECT_EQ(run.outcome, ScanOutcome::done) << label;
      EXPECT_EQ(run.totals.counters[Counter::linesSearched], 3u) << label;
      EXPECT_EQ(run.totals.counters[Counter::recordsSearched], 3u) << label;
      ASSERT_EQ(run.stored.size(), 1u) << label;
      // A piece after the first is a continuation: predicates give it a whole-line hit.
      EXPECT_LE(run.stored[0].begin, 5 + before) << label;
      EXPECT_GE(run.stored[0].end, 5 + before + 6) << label;
      EXPECT_EQ(run.stored[0].recordStart, 5u) << label;
    }
    // The find path's matcher mode (a regular expression without case) counts the line once too.
    ScanContext context;
    setQuery(context, u"ne+dle", true, false, QueryWay::simple);
    auto scan = scanOverBytes(log);
    const FileScanRun run = runFileScan(*scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::done) << before;
    EXPECT_EQ(run.totals.counters[Counter::linesSearched], 3u) << before;
    ASSERT_EQ(run.stored.size(), 1u) << before;
    EXPECT_EQ(run.stored[0].begin, 5 + before) << before;
  }
}

// A line the scanner cuts in pieces is matched whole on every path: anchors, \b and look-arounds at a
// piece's edge find what the find bar and a matcher on the whole line find, and a predicate's hit lines
// are the lines that match.
TEST(FileScanTest, ARegexSeesTheWholeLineAtAPiecesEdge) {
  for (const test::PieceEdgeCase& c : test::pieceEdgeCases()) {
    const std::vector<std::uint64_t> expected = test::wholeLineMatches(c.data, c.pattern);
    std::vector<std::uint64_t> expectedLines;
    for (const std::uint64_t begin : expected) {
      const std::size_t newline = begin == 0 ? std::string::npos : c.data.rfind('\n', begin - 1);
      const std::uint64_t lineStart = newline == std::string::npos ? 0 : newline + 1;
      if (expectedLines.empty() || expectedLines.back() != lineStart) expectedLines.push_back(lineStart);
    }
    for (QueryWay way : {QueryWay::simple, QueryWay::simpleWithWindow, QueryWay::predicateSequential,
                         QueryWay::predicateLinePath}) {
      const std::string label = toUtf8(c.pattern) + " way " + std::to_string(static_cast<int>(way));
      ScanContext context;
      setQuery(context, std::u16string(c.pattern), true, true, way);
      FileScan scan(std::make_unique<MemorySource>(c.data), {}, c.data.size(), test::kPieceEdgeLimit, nullptr,
                    nullptr, 1, 0, u"app.log");
      scan.setSliceThreads(1);
      const FileScanRun run = runFileScan(scan, context);
      EXPECT_EQ(run.outcome, ScanOutcome::done) << label;
      EXPECT_EQ(run.totals.counters[Counter::linesSearched], 3u) << label;
      if (way == QueryWay::simple || way == QueryWay::simpleWithWindow) {
        std::vector<std::uint64_t> begins;
        for (const Stored& hit : run.stored) begins.push_back(hit.begin);
        EXPECT_EQ(begins, expected) << label;
      } else {
        EXPECT_EQ(hitLineStarts(run), expectedLines) << label;
        EXPECT_EQ(run.stored.size(), expectedLines.size()) << label;
      }
    }
  }
}

TEST(FileScanTest, NoQueryStoresOneWholeLineHitPerRecord) {
  ScanContext context;
  context.resultAllowance = 2;
  context.hasTimeWindow = true;  // a window without bounds: every record is inside
  auto scan = scanOverBytes("one\n  two   words\nthree\n");
  const FileScanRun run = runFileScan(*scan, context);
  EXPECT_EQ(run.totals.counters[Counter::matches], 3u);
  ASSERT_EQ(run.stored.size(), 2u);
  EXPECT_TRUE(run.truncated);
  EXPECT_FALSE(run.stored[1].exact);
  EXPECT_EQ(run.stored[1].begin, 4u);
  EXPECT_EQ(run.stored[1].end, 17u);
  EXPECT_EQ(run.excerpts[1], u"two words");
}

TEST(FileScanTest, ARegexOverItsLimitSkipsLinesUntilTheTallyTrips) {
  // A catastrophic pattern that gives up on the long lines of 'a' only.
  std::string log;
  for (int i = 0; i < 40; ++i) log += i % 2 == 0 ? std::string(5'000, 'a') + "!\n" : "aaab\n";
  for (QueryWay way : {QueryWay::simple, QueryWay::predicateLinePath}) {
    ScanContext context;
    setQuery(context, u"(a|aa)+$", true, true, way);
    auto scan = scanOverBytes(log);
    const FileScanRun run = runFileScan(*scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::tooExpensive) << static_cast<int>(way);
    EXPECT_EQ(run.totals.counters[Counter::linesOverRegexLimit], 16u) << static_cast<int>(way);
  }
}

TEST(FileScanTest, MultiLineRecordsFrameHitsAndRecordScope) {
  const std::string log =
      "2024-05-01 10:00:00.000 ERROR [main] request failed\n"
      "java.lang.IllegalStateException: boom\n"
      "\tat com.example.Service.run(Service.java:10)\n"
      "2024-05-01 10:00:01.000 INFO [main] fine\n"
      "2024-05-01 10:00:02.000 WARN [main] slow\n"
      "\tat com.example.Other.run(Other.java:20)\n";
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log), FormatContextOptions{}));
  ASSERT_TRUE(recordFramingLimits(*format).multiLine);

  // A line-scope condition matching a trace line: a hit on that line, its record starting at 0.
  {
    ScanContext context;
    setQuery(context, u"Service.java", false, true, QueryWay::predicateLinePath);
    auto scan = scanOverBytes(log, {}, format);
    const FileScanRun run = runFileScan(*scan, context);
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(run.stored[0].lineStart, 90u);
    EXPECT_EQ(run.stored[0].recordStart, 0u);
    EXPECT_EQ(run.stored[0].time.kind, TimeKind::local);
    EXPECT_EQ(run.totals.counters[Counter::recordsSearched], 3u);
    EXPECT_EQ(run.totals.counters[Counter::linesSearched], 6u);
  }
  // The same through the find path finds the record start by stepping back.
  {
    ScanContext context;
    setQuery(context, u"Service.java", false, true, QueryWay::simple);
    auto scan = scanOverBytes(log, {}, format);
    const FileScanRun run = runFileScan(*scan, context);
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(run.stored[0].recordStart, 0u);
    EXPECT_EQ(run.stored[0].time.kind, TimeKind::local);
  }
  // Record scope: "ERROR" and "boom" lie on different lines of one record: one hit, on its first line.
  {
    ScanContext context;
    context.resultAllowance = 100;
    const PredicateNode node =
        PredicateNode::group({PredicateNode::textNode(u"ERROR", true, TextScope::record),
                              PredicateNode::textNode(u"boom", true, TextScope::record)});
    context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
    auto scan = scanOverBytes(log, {}, format);
    const FileScanRun run = runFileScan(*scan, context);
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(run.stored[0].lineStart, 0u);
    EXPECT_FALSE(run.stored[0].exact);
    EXPECT_EQ(run.totals.counters[Counter::matches], 1u);
  }
}

TEST(FileScanTest, ARecordCutAtTheFramingLimitIsCountedUndecided) {
  std::string log = "2024-05-01 10:00:00.000 ERROR [main] start\n";
  for (int i = 0; i < 2'100; ++i) log += "\tat frame " + std::to_string(i) + "\n";
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 4'000)), FormatContextOptions{}));
  ScanContext context;
  context.resultAllowance = 100;
  const PredicateNode node = PredicateNode::textNode(u"missing", true, TextScope::record);
  context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(node)));
  auto scan = scanOverBytes(log, {}, format);
  const FileScanRun run = runFileScan(*scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done);
  EXPECT_EQ(run.totals.counters[Counter::matches], 0u);
  EXPECT_EQ(run.totals.counters[Counter::recordsCutUndecided], 2u);  // two cut groups
}

TEST(FileScanTest, ACompressedLogIsSearchedWhileItIsDecoded) {
  test::TempFolder folder;
  const std::string log = makeScanLog(3'000'000, 9);
  const std::string path = folder.path() + "/app.log.gz";
  test::writeCompressed(path, test::Filter::Gzip, log);
  struct Case {
    std::u16string_view text;
    bool regex, matchCase;
    QueryWay way;
  };
  const Case cases[] = {
      {u"timeout", false, true, QueryWay::predicateSequential},
      {u"TIMEOUT", false, false, QueryWay::simple},  // lines without the text are not tested
      {u"[Tt][Ii][Mm][Ee][Oo][Uu][Tt]", true, true, QueryWay::simple},  // every line is tested
  };
  FileScanRun runs[std::size(cases)];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto stream = ArchiveStreamSource::open(utf8ToUtf16(path), {});
    ASSERT_TRUE(stream);
    ScanContext context;
    setQuery(context, std::u16string(c.text), c.regex, c.matchCase, c.way);
    auto scan =
        FileScan::overStream(std::move(*stream), {}, kFileScanTestLineLimit, nullptr, 3, u"app.log.gz");
    runs[i] = runFileScan(*scan, context);
    EXPECT_EQ(runs[i].outcome, ScanOutcome::done) << toUtf8(runs[i].message);
    EXPECT_EQ(hitLineStarts(runs[i]), referenceLineStarts(log, "timeout", i == 0)) << i;
    EXPECT_EQ(context.sourceTable->sizeReached(3), log.size());
  }
  for (Counter counter :
       {Counter::matches, Counter::linesSearched, Counter::recordsSearched, Counter::bytesSearched}) {
    EXPECT_EQ(runs[1].totals.counters[counter], runs[2].totals.counters[counter])
        << static_cast<int>(counter);
  }
}

TEST(FileScanTest, AnAppLogStreamFramesLinesWithoutTheTextAsEveryLineTestedDoes) {
  // Records of several lines, some not ASCII, some ended by CRLF, one longer than the line limit: the
  // lines a literal rules out are framed on their bytes, and must count and frame as when every line
  // goes through the record assembly (a window without bounds), with the same hits, records and times.
  std::mt19937 random(5);
  const char* words[] = {"alpha", "timeout", "TimeOut", "ok", "caf\xC3\xA9", "x=1"};
  std::string log;
  for (int second = 0; log.size() < 3'000'000; ++second) {
    log += "2024-05-01 10:" + std::to_string(10 + second / 60 % 50) + ":" + std::to_string(10 + second % 50) +
           ".000 INFO [main] ";
    for (unsigned w = random() % 5; w > 0; --w) log += std::string(words[random() % std::size(words)]) + " ";
    log += random() % 9 == 0 ? "\r\n" : "\n";
    for (unsigned more = random() % 4; more > 0; --more) {
      log += random() % 2 == 0 ? "\tat com.example.Thing(Thing.java:12) " : "continued ";
      if (random() % 3 == 0) log += words[random() % std::size(words)];
      if (random() % 3000 == 0) log.append(kFileScanTestLineLimit + 100, 'z');
      log += random() % 11 == 0 ? "\r\n" : "\n";
    }
    if (random() % 50 == 0) log += "\n";
  }
  test::TempFolder folder;
  const std::string gz = folder.path() + "/app.log.gz";
  test::writeCompressed(gz, test::Filter::Gzip, log);
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 8'000)), FormatContextOptions{}));
  FileScanRun runs[2];
  for (int i = 0; i < 2; ++i) {
    auto stream = ArchiveStreamSource::open(utf8ToUtf16(gz), {});
    ASSERT_TRUE(stream);
    ScanContext context;
    setQuery(context, u"TIMEOUT", false, false, i == 0 ? QueryWay::simple : QueryWay::simpleWithWindow);
    auto scan =
        FileScan::overStream(std::move(*stream), {}, kFileScanTestLineLimit, format, 3, u"app.log.gz");
    runs[i] = runFileScan(*scan, context);
    EXPECT_EQ(runs[i].outcome, ScanOutcome::done) << toUtf8(runs[i].message);
  }
  EXPECT_EQ(hitLineStarts(runs[0]), referenceLineStarts(log, "timeout", false));
  EXPECT_GT(runs[0].totals.counters[Counter::recordsSearched], 10'000u);
  for (Counter counter : {Counter::matches, Counter::linesSearched, Counter::recordsSearched,
                          Counter::bytesSearched, Counter::linesPrefiltered}) {
    EXPECT_EQ(runs[0].totals.counters[counter], runs[1].totals.counters[counter])
        << static_cast<int>(counter);
  }
  expectSameHits(runs[0], runs[1], "lines ruled out against every line assembled");
}

}  // namespace
}  // namespace qv::scan

namespace qv::scan {
namespace {

TEST(FileScanTest, ATimeIndexIsBuiltByOneSearchAndSkippedByTheNext) {
  std::string log;
  for (int s = 0; s < 600; ++s) {
    log += "2024-05-01 10:" + std::string(s / 60 < 10 ? "0" : "") + std::to_string(s / 60) + ":" +
           (s % 60 < 10 ? "0" : "") + std::to_string(s % 60) + ".000 INFO [main] tick " + std::to_string(s) +
           "\n";
  }
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 4'000)), FormatContextOptions{}));
  auto index = std::make_shared<SparseTimeIndex>(1'024, 64);
  TimeKey key;
  key.generation = 1;
  // From 10:05:00 to 10:06:00: the records "tick 300" to "tick 359".
  TimeWindow window;
  window.fromLocal = format->readTime(u"2024-05-01 10:05:00.000").ticks;
  window.toLocal = format->readTime(u"2024-05-01 10:06:00.000").ticks;

  std::vector<std::uint64_t> firstHits;
  for (int pass = 0; pass < 2; ++pass) {
    ScanContext context;
    context.resultAllowance = 1'000;
    context.hasTimeWindow = true;
    context.timeWindow = window;
    FileScan scan(std::make_unique<MemorySource>(log), {}, log.size(), kFileScanTestLineLimit, format,
                  nullptr, 1, 0, u"app.log", index, key);
    scan.setSliceThreads(1);
    const FileScanRun run = runFileScan(scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::done);
    EXPECT_EQ(run.stored.size(), 60u) << pass;
    EXPECT_EQ(run.totals.counters[Counter::bytesSearched], log.size()) << pass;
    if (pass == 0) {
      EXPECT_EQ(run.totals.counters[Counter::bytesOutsideWindow], 0u);
      firstHits = hitLineStarts(run);
      EXPECT_GT(index->snapshot(key).blocks.size(), 4u);
    } else {
      EXPECT_GT(run.totals.counters[Counter::bytesOutsideWindow], log.size() / 2);
      EXPECT_EQ(hitLineStarts(run), firstHits);
    }
  }
}

}  // namespace
}  // namespace qv::scan

namespace qv::scan {
namespace {

// Finds "hit" and fails, not by its limit, on lines holding "bad".
struct FailingOnBadMatcher : TextMatcher {
  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    if (text.find(u"bad") != std::u16string_view::npos) return makeError(ErrorKind::InvalidData, "matcher");
    const auto at = text.find(u"hit", from);
    if (at == std::u16string_view::npos) return TextMatch{};
    return TextMatch{at, at + 3, true};
  }
  Result<TextMatch> findLast(std::u16string_view, std::uint64_t) override { return TextMatch{}; }
};

TEST(FileScanTest, AMatcherFailureOtherThanItsLimitEndsTheSourceIncomplete) {
  ScanContext context;
  context.resultAllowance = 100;
  context.query.text = u"hit";
  context.matcher = std::make_unique<FailingOnBadMatcher>();
  context.hasTimeWindow = true;  // through record assembly
  auto scan = scanOverBytes("hit one\nbad line\nhit two\n");
  const FileScanRun run = runFileScan(*scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::failed);
  EXPECT_EQ(run.message, u"app.log: invalid data");
  EXPECT_EQ(run.totals.counters[Counter::linesSearched], 3u);
  EXPECT_EQ(run.totals.counters[Counter::matches], 2u);
  EXPECT_EQ(run.totals.counters[Counter::linesOverRegexLimit], 0u);
}

}  // namespace
}  // namespace qv::scan

namespace qv::scan {
namespace {

// An application log of about `bytes` bytes: level words in every case, level words in messages and trace
// lines, thread names with letters whose lower case is ASCII (U+0130, the Kelvin sign), undecodable bytes
// and CRLF endings.
std::string makeAppLog(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  const char* levels[] = {"ERROR", "Error", "error", "WARN", "INFO", "DEBUG", "ERR", "FATAL"};
  // The Kelvin sign's literal is split so that the "a" after it is no hex digit of its escape.
  const char* threads[] = {"main", "kafka-0",
                           ("\xE2\x84\xAA"
                            "afka-0"),
                           "\xC4\xB0o-1", "worker-ERROR"};
  const char* words[] = {"error", "ERROR", "timeout", "ok", "zo\xC3\xAB", "\xFF", "Svc", "rr"};
  const char* trace[] = {"\tat com.acme.Svc.run(Svc.java:10)", "java.lang.IllegalStateException: ERROR here",
                         "ERROR without a time", "2024-05-01 10:00:00 no level error", ""};
  std::string log;
  int second = 0;
  while (log.size() < bytes) {
    log += "2024-05-01 10:" + std::to_string(10 + second / 60) + ":" + std::to_string(10 + second % 50) +
           ".000 " + levels[random() % std::size(levels)] + " [" + threads[random() % std::size(threads)] +
           "] com.acme.Svc - ";
    ++second;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int w = 0; w < count; ++w) log += std::string(words[random() % std::size(words)]) + " ";
    log += random() % 9 == 0 ? "\r\n" : "\n";
    while (random() % 6 == 0) log += std::string(trace[random() % std::size(trace)]) + "\n";
  }
  return log;
}

// Scans `log` with `node`, and with the node inside an any group, where every record is parsed and every
// line tested: the reference. Hits and counts must agree; gives the matches.
std::uint64_t expectFullEvaluationCounts(const std::string& log, std::shared_ptr<const FormatContext> format,
                                         const PredicateNode& node, bool prefilter,
                                         const std::string& label) {
  FileScanRun runs[2];
  for (int way = 0; way < 2; ++way) {
    ScanContext context;
    context.resultAllowance = 1'000'000;
    context.prefilterAllowed = prefilter;
    const PredicateNode tested = way == 0 ? node : PredicateNode::anyGroup({node});
    context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(tested)));
    auto scan = scanOverBytes(log, {}, format);
    runs[way] = runFileScan(*scan, context);
  }
  EXPECT_EQ(runs[0].outcome, ScanOutcome::done) << label;
  EXPECT_EQ(hitLineStarts(runs[0]), hitLineStarts(runs[1])) << label;
  for (Counter counter : {Counter::matches, Counter::linesSearched, Counter::recordsSearched,
                          Counter::bytesSearched, Counter::linesPrefiltered}) {
    EXPECT_EQ(runs[0].totals.counters[counter], runs[1].totals.counters[counter])
        << label << " counter " << static_cast<int>(counter);
  }
  EXPECT_GT(runs[0].totals.counters[Counter::matches], 0u) << label;
  return runs[0].totals.counters[Counter::matches];
}

TEST(FileScanTest, FieldConditionsOnAnAppLogGiveWhatTheFullEvaluationGives) {
  const std::string log = makeAppLog(600'000, 11);
  auto learnt = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 65'536)), FormatContextOptions{}));
  auto unlearnt = std::make_shared<FormatContext>(*learnt);
  unlearnt->appLogLayout = {};
  struct Case {
    std::u16string_view field;
    FieldConditionOp op;
    std::u16string_view value;
    bool matchCase;
  };
  const Case cases[] = {
      {u"level", FieldConditionOp::Equals, u"error", false},
      {u"level", FieldConditionOp::Equals, u"ERROR", true},
      {u"level", FieldConditionOp::NotEquals, u"error", false},
      {u"severity", FieldConditionOp::Contains, u"RR", false},
      {u"level", FieldConditionOp::StartsWith, u"er", false},
      {u"thread", FieldConditionOp::Equals, u"kafka-0", false},
      {u"thread", FieldConditionOp::EndsWith, u"o-1", false},
      {u"message", FieldConditionOp::Contains, u"error", false},
      {u"component", FieldConditionOp::EndsWith, u"Svc", true},
  };
  std::uint64_t matched = 0;
  for (const auto& format : {learnt, unlearnt}) {
    for (const Case& c : cases) {
      FieldCondition condition;
      condition.field = c.field;
      condition.op = c.op;
      condition.value = c.value;
      condition.matchCase = c.matchCase;
      const PredicateNode alone = PredicateNode::fromCondition(condition, c.matchCase);
      const PredicateNode dated =
          PredicateNode::fromCondition({u"timestamp", FieldConditionOp::Exists, u"", false}, false);
      for (const PredicateNode& node : {alone, PredicateNode::group({alone, dated})}) {
        for (bool prefilter : {true, false}) {
          const std::string label = toUtf8(c.field) + " " + toUtf8(c.value) + " " + std::to_string(prefilter);
          matched += expectFullEvaluationCounts(log, format, node, prefilter, label);
        }
      }
    }
  }
  EXPECT_GT(matched, 1000u);
}

// On a format whose records span lines, a line without a text the predicate needs is not tested: hits and
// counts stay those of the full evaluation, also for continuation lines and for texts without case.
TEST(FileScanTest, TextConditionsOnAnAppLogGiveWhatTheFullEvaluationGives) {
  const std::string log = makeAppLog(600'000, 12);
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 65'536)), FormatContextOptions{}));
  const PredicateNode errorLevel =
      PredicateNode::fromCondition({u"level", FieldConditionOp::Equals, u"error", false}, false);
  const PredicateNode nodes[] = {
      PredicateNode::textNode(u"timeout", false),
      PredicateNode::textNode(u"ERROR", true),
      PredicateNode::textNode(u"KAFKA-0", false),  // the Kelvin sign is no k to a text without case
      PredicateNode::group({PredicateNode::textNode(u"error", false), errorLevel}),
      PredicateNode::group(
          {PredicateNode::textNode(u"Svc.run", true), PredicateNode::textNode(u"at ", true)}),
  };
  auto unlearnt = std::make_shared<FormatContext>(*format);
  unlearnt->appLogLayout = {};
  for (const PredicateNode& node : nodes) {
    expectFullEvaluationCounts(log, format, node, true, std::to_string(&node - nodes));
    expectFullEvaluationCounts(log, unlearnt, node, true, std::to_string(&node - nodes) + " unlearnt");
  }
}

// An application log whose lines begin in every way the framing tells apart: heads of every level case,
// heads the layout does not fit, dates that are not dates, trace lines led by a tab, blank lines, lines led
// by a letter, values with quotes and backslashes, a thread name and a trace line that are not ASCII, and,
// halfway, a head and a trace line each longer than the sequential reader's buffer; it opens with a
// continuation line.
std::string makeFramingLog(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  const char* levels[] = {"ERROR", "error", "Error", "INFO", "WARN", "ERR"};
  const char* threads[] = {"main", "a\"b", "pool-1", "C:\\error\\q", "z\xC3\xBCrich"};
  const char* messages[] = {"plain", "say \"error\" twice", "path C:\\error\\x", "key=\"a\\\"b\"", "error"};
  // The last is a head whose tokens lie beyond the reach of the layout's reading.
  const std::string follows[] = {
      "\tat com.acme.Run.go(Run.java:1)",
      "  indented error",
      "",
      "\r",
      "java.lang.IllegalStateError: error",
      "2024-05-01 10:00:00 error without a level",
      "2024-13-45 10:00:00.000 ERROR [main] com.acme.Svc - not a date",
      "[2024-05-01 10:00:00] [ERROR] bracketed head error",
      "ERROR at the start",
      "10:00:00 WARN",
      "2024-05-01 10:00:00.0000000000000000000000000000000000000000000000000 INFO long time",
      "2024-05-01 10:00:00.000 INFO [pool-1] com.acme.Svc -",
      "2024-05-01 10:00:00.000" + std::string(400, ' ') + "INFO [main] com.acme.Svc - far",
      "Caused by: caf\xC3\xA9 closed"};
  std::string log = "\tat a continuation before any record\n\n";
  int second = 0;
  std::size_t longBytes = 0;
  while (log.size() < bytes + longBytes) {
    if (longBytes == 0 && log.size() > bytes / 2) {
      const std::size_t before = log.size();
      log += "2024-05-01 10:00:00.000 INFO [main] com.acme.Svc - " + std::string(300'000, 'q') + "\n";
      log += "Caused by: " + std::string(300'000, 'w') + "\r\n";
      longBytes = log.size() - before;
    }
    log += "2024-05-01 10:" + std::to_string(10 + second / 60 % 50) + ":" + std::to_string(10 + second % 50) +
           ".000 " + levels[random() % std::size(levels)] + " [" + threads[random() % std::size(threads)] +
           "] com.acme.Svc - " + messages[random() % std::size(messages)];
    ++second;
    log += random() % 5 == 0 ? "\r\n" : "\n";
    while (random() % 3 == 0) log += follows[random() % std::size(follows)] + "\n";
  }
  return log + "\tat the end without a terminator";
}

// A predicate of field conditions alone frames an application log's lines on their bytes and heads: its
// hits, excerpts and counts are those of the record assembly of every line (the same condition inside an
// any group, read by the line path), also for an absent field and for values with quotes, and whether the
// long lines are cut at the line limit or read whole.
TEST(FileScanTest, FieldConditionsFramedOnBytesGiveWhatTheRecordAssemblyGives) {
  const std::string log = makeFramingLog(400'000, 21);
  // ASCII lines are framed on their bytes, others on their decoded text, with a layout (learnt from
  // another log) and without one.
  auto unlearnt = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 65'536)), FormatContextOptions{}));
  ASSERT_EQ(unlearnt->appLogLayout.count, 0u);
  auto learnt = std::make_shared<FormatContext>(*unlearnt);
  learnt->appLogLayout =
      makeFormatContext(kFormatAppLog, utf8ToUtf16(makeAppLog(65'536, 11)), FormatContextOptions{})
          .appLogLayout;
  ASSERT_GT(learnt->appLogLayout.count, 0u);
  struct Case {
    std::u16string_view field;
    FieldConditionOp op;
    std::u16string_view value;
    bool matchCase;
  };
  const Case cases[] = {
      {u"level", FieldConditionOp::Equals, u"error", false},
      {u"level", FieldConditionOp::Equals, u"Error", true},
      {u"thread", FieldConditionOp::Equals, u"a\"b", false},
      {u"thread", FieldConditionOp::Contains, u"\\error\\", false},
      {u"message", FieldConditionOp::Contains, u"\"error\"", false},
      {u"message", FieldConditionOp::EndsWith, u"error", false},  // the text ends the line
      {u"user", FieldConditionOp::Equals, u"error", false},       // no record has the field
      {u"level", FieldConditionOp::NotEquals, u"error", false},
      {u"thread", FieldConditionOp::Exists, u"", false},
  };
  std::uint64_t matched = 0;
  for (const auto& format : {learnt, unlearnt})
    for (const Case& c : cases) {
      const PredicateNode node = PredicateNode::fromCondition(
          {std::u16string(c.field), c.op, std::u16string(c.value), c.matchCase}, c.matchCase);
      const std::string label =
          toUtf8(c.field) + " " + toUtf8(c.value) + (format == learnt ? "" : " unlearnt");
      const std::uint64_t lineLimit = format == learnt ? kFileScanTestLineLimit : 1 << 20;
      FileScanRun runs[2];
      for (int way = 0; way < 2; ++way) {
        ScanContext context;
        context.resultAllowance = 1'000'000;
        context.prefilterAllowed = way == 0;
        const PredicateNode tested = way == 0 ? node : PredicateNode::anyGroup({node});
        context.predicate =
            std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(tested)));
        FileScan scan(std::make_unique<MemorySource>(log), {}, log.size(), lineLimit, format, nullptr, 1, 0,
                      u"app.log");
        scan.setSliceThreads(1);
        runs[way] = runFileScan(scan, context);
        EXPECT_EQ(runs[way].outcome, ScanOutcome::done) << label;
      }
      EXPECT_EQ(runs[0].totals.counters.values, runs[1].totals.counters.values) << label;
      EXPECT_EQ(runs[0].excerpts, runs[1].excerpts) << label;
      expectSameHits(runs[0], runs[1], label);
      if (c.field == u"user") {
        EXPECT_EQ(runs[0].stored.size(), 0u);
      }
      matched += runs[0].stored.size();
    }
  EXPECT_GT(matched, 5'000u);
}

// Conditions on head fields alone read only those fields of a record's known head: hits, extents,
// excerpts and counts stay those of a whole parse, which a condition on the message forces.
TEST(FileScanTest, HeadFieldConditionsGiveWhatTheWholeParseGives) {
  const std::string log = makeFramingLog(300'000, 31);
  auto unlearnt = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 65'536)), FormatContextOptions{}));
  auto learnt = std::make_shared<FormatContext>(*unlearnt);
  learnt->appLogLayout =
      makeFormatContext(kFormatAppLog, utf8ToUtf16(makeAppLog(65'536, 11)), FormatContextOptions{})
          .appLogLayout;
  const FieldCondition cases[] = {
      {u"level", FieldConditionOp::Equals, u"error", false},
      {u"LEVEL", FieldConditionOp::Equals, u"Error", true},
      {u"thread", FieldConditionOp::Exists, u"", false},
      {u"component", FieldConditionOp::EndsWith, u"Svc", false},
      {u"timestamp", FieldConditionOp::StartsWith, u"2024-05-01 10:00:0", false},
  };
  const PredicateNode neverInMessage =
      PredicateNode::fromCondition({u"message", FieldConditionOp::Equals, u"\x01 never", true}, true);
  for (const auto& format : {learnt, unlearnt}) {
    for (const FieldCondition& c : cases) {
      const PredicateNode node = PredicateNode::fromCondition(c, c.matchCase);
      const std::string label =
          toUtf8(c.field) + " " + toUtf8(c.value) + (format == learnt ? "" : " unlearnt");
      FileScanRun runs[2];
      for (int way = 0; way < 2; ++way) {
        ScanContext context;
        context.resultAllowance = 1'000'000;
        const PredicateNode tested = way == 0 ? node : PredicateNode::anyGroup({node, neverInMessage});
        context.predicate =
            std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(tested)));
        FileScan scan(std::make_unique<MemorySource>(log), {}, log.size(), 1 << 20, format, nullptr, 1, 0,
                      u"app.log");
        scan.setSliceThreads(1);
        runs[way] = runFileScan(scan, context);
        EXPECT_EQ(runs[way].outcome, ScanOutcome::done) << label;
      }
      EXPECT_GT(runs[0].stored.size(), 0u) << label;
      EXPECT_EQ(runs[0].totals.counters[Counter::matches], runs[1].totals.counters[Counter::matches])
          << label;
      EXPECT_EQ(runs[0].excerpts, runs[1].excerpts) << label;
      expectSameHits(runs[0], runs[1], label);
    }
  }
}

TEST(FileScanTest, AFieldConditionOnADelimitedFileParsesOnlyItsColumns) {
  const std::string csv =
      "time,level,status,message\n"
      "2024-05-01 10:00:00,INFO,200,fine\n"
      "2024-05-01 10:00:01,ERROR,503,broken\n"
      "2024-05-01 10:00:02,ERROR,404,gone\n";
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatCsv, utf8ToUtf16(csv), FormatContextOptions{}));
  FieldCondition condition;
  condition.field = u"level";
  condition.op = FieldConditionOp::Equals;
  condition.value = u"error";
  for (bool prefilter : {true, false}) {
    ScanContext context;
    context.resultAllowance = 100;
    context.prefilterAllowed = prefilter;
    context.predicate = std::make_shared<CompiledPredicate>(
        std::move(*CompiledPredicate::compile(PredicateNode::fromCondition(condition, false))));
    auto scan = scanOverBytes(csv, {}, format);
    const FileScanRun run = runFileScan(*scan, context);
    EXPECT_EQ(run.outcome, ScanOutcome::done);
    ASSERT_EQ(run.stored.size(), 2u) << prefilter;
    EXPECT_EQ(run.stored[0].lineStart, 60u);
    EXPECT_EQ(run.stored[0].time.kind, TimeKind::local);
  }
}

// A log where regular-expression queries meet every seam of the sequential reader's fast skip: lines cut at
// the line limit, lines longer than its buffer, CR LF and lone CR ends, non-ASCII text and matches whose
// literals lie in lines far apart.
std::string makeRegexScanLog(unsigned seed) {
  std::mt19937 random(seed);
  const char* words[] = {"ERROR", "error", "timeout after 12ms", "timeout", "after", "caf\xc3\xa9", "user=42",
                         "x",     "ok"};
  std::string log;
  while (log.size() < 3'000'000) {
    const int count = static_cast<int>(random() % 10);
    for (int w = 0; w < count; ++w) {
      if (w > 0) log += ' ';
      log += words[random() % std::size(words)];
    }
    if (random() % 300 == 0) log.append(random() % 2 == 0 ? 300'000 : 20'000, 'z');
    const unsigned end = random() % 9;
    log += end == 0 ? "\r\n" : end == 1 ? "\r" : "\n";
  }
  return log + "ERROR timeout after 7ms";  // no final terminator
}

// What a query finds and counts: its hits, with the counters a search reports.
struct RegexScanSummary {
  // begin, end, line start, line number
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>> hits;
  std::uint64_t matches = 0, lines = 0, bytes = 0;
  bool operator==(const RegexScanSummary&) const = default;
};

RegexScanSummary summariseScan(const std::string& log, const SearchQuery& query, bool sequential,
                               std::shared_ptr<const FormatContext> format = nullptr) {
  ScanContext context;
  context.resultAllowance = 1'000'000;
  context.query = query;
  context.matcher = std::move(*makeTextMatcher(context.query));
  // Without the prefilter the query takes the find path, which decodes every line it tests.
  context.prefilterAllowed = sequential;
  FileScan scan(std::make_unique<MemorySource>(log), {}, log.size(), 16'384, std::move(format), nullptr, 1, 0,
                u"app.log");
  scan.setSliceThreads(1);
  const FileScanRun run = runFileScan(scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  RegexScanSummary summary;
  for (const Stored& hit : run.stored) summary.hits.emplace_back(hit.begin, hit.end, hit.lineStart, hit.line);
  summary.matches = run.totals.counters[Counter::matches];
  summary.lines = run.totals.counters[Counter::linesSearched];
  summary.bytes = run.totals.counters[Counter::bytesSearched];
  return summary;
}

RegexScanSummary summariseRegexScan(const std::string& log, std::u16string_view pattern, bool matchCase,
                                    bool sequential, std::shared_ptr<const FormatContext> format = nullptr) {
  SearchQuery query;
  query.text = pattern;
  query.regex = true;
  query.matchCase = matchCase;
  return summariseScan(log, query, sequential, std::move(format));
}

TEST(FileScanTest, RegexQueriesFindOnTheSequentialPathWhatTheFindPathFinds) {
  const std::string log = makeRegexScanLog(5);
  const std::u16string_view patterns[] = {
      u"ERROR.*timeout after [0-9]+ms",  // a prefix and a literal inside
      u"[a-z]+=42 ok",                   // a literal inside only
      u"caf\u00e9 user",                 // around a non-ASCII character
      u"ti.eout",                        // no literal of three characters
  };
  for (std::u16string_view pattern : patterns) {
    for (bool matchCase : {true, false}) {
      const std::string label = toUtf8(pattern) + (matchCase ? " with case" : " without case");
      const RegexScanSummary found = summariseRegexScan(log, pattern, matchCase, false);
      EXPECT_GT(found.hits.size(), 20u) << label;
      EXPECT_EQ(summariseRegexScan(log, pattern, matchCase, true), found) << label;
    }
  }
}

// Where each line of `bytes` after the first starts, as the number of line ends (CR, LF, CR LF) before it.
class PlainLineNumbers {
 public:
  explicit PlainLineNumbers(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ends_.push_back(i);
    }
  }
  // The lines of the whole text, the last counted when no line end closes it.
  std::uint64_t lines(const std::string& bytes) const {
    const bool open = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    return ends_.size() + (open ? 1 : 0);
  }
  // The number from 1 of the line that holds the byte at `at`.
  std::uint64_t lineOf(std::uint64_t at) const {
    return static_cast<std::uint64_t>(std::lower_bound(ends_.begin(), ends_.end(), at) - ends_.begin()) + 1;
  }

 private:
  std::vector<std::uint64_t> ends_;  // the first byte of each line end
};

// Lines without the literals up to each 64 KiB boundary (where the numbering keeps a mark and the reader
// refills), the last of them ended by `end` from the byte before it, then a line that matches.
std::string makeBoundaryLog(const std::string& end) {
  const std::string fillers[] = {"a plain line\n", std::string(90, 'w') + "\n",
                                 std::string(200, 'v') + "\r\n"};
  std::string log;
  std::size_t next = 0;
  for (std::uint64_t boundary = 65'536; boundary <= 1'048'576; boundary += 65'536) {
    while (log.size() + 250 < boundary) log += fillers[next++ % std::size(fillers)];
    log.append(boundary - 1 - log.size(), 'p');
    log += end + "ERROR timeout after 3ms\n";
  }
  return log;
}

// The records of an application log whose level is "error" in any case, on the sequential path (where
// the lines are framed on their bytes) or through the line scanner.
FileScanRun scanForErrorLevel(const std::string& log, bool sequential) {
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 65'536)), FormatContextOptions{}));
  ScanContext context;
  context.resultAllowance = 1'000'000;
  context.prefilterAllowed = sequential;
  context.predicate = std::make_shared<CompiledPredicate>(std::move(*CompiledPredicate::compile(
      PredicateNode::fromCondition({u"level", FieldConditionOp::Equals, u"error", false}, false))));
  auto scan = scanOverBytes(log, {}, format);
  return runFileScan(*scan, context);
}

TEST(FileScanTest, HitLineNumbersAreAPlainCountOfTheLineEndsBeforeThem) {
  struct Case {
    const char* name;
    std::string log;
  };
  const Case cases[] = {
      {"mixed ends, cut lines", makeRegexScanLog(7)},
      {"CR LF across boundaries", makeBoundaryLog("\r\n")},
      {"CR before boundaries", makeBoundaryLog("\r")},
      {"LF before boundaries", makeBoundaryLog("\n")},
  };
  // A regular expression, and literals sought in the raw bytes (whose count of the lines passed the
  // numbering takes, on every vector level), one of them across the CR that ends a line.
  struct Query {
    std::u16string_view text;
    bool regex;
    bool matchCase;
  };
  const Query queries[] = {
      {u"ERROR.*timeout after [0-9]+ms", true, true},
      {u"timeout after", false, true},
      {u"TIMEOUT After", false, false},
      {u"\rERROR", false, true},
  };
  for (const Case& c : cases) {
    const PlainLineNumbers plain(c.log);
    for (const Query& q : queries) {
      SearchQuery query;
      query.text = q.text;
      query.regex = q.regex;
      query.matchCase = q.matchCase;
      for (const VectorLevel level : levelsOfThisProcessor()) {
        const LevelCap cap(level);
        for (bool sequential : {true, false}) {
          const std::string label = std::string(c.name) + ", " + toUtf8(q.text) + ", sequential " +
                                    (sequential ? "yes" : "no") + ", level " +
                                    std::to_string(static_cast<int>(level));
          const RegexScanSummary found = summariseScan(c.log, query, sequential);
          const bool acrossCr = q.text.front() == u'\r';
          if (!acrossCr || c.log.find("\rERROR") != std::string::npos) {
            EXPECT_GT(found.hits.size(), 15u) << label;
          }
          EXPECT_EQ(found.lines, plain.lines(c.log)) << label;
          for (const auto& [begin, end, lineStart, line] : found.hits)
            ASSERT_EQ(line, plain.lineOf(lineStart)) << label << " at " << lineStart;
        }
      }
    }
  }
  // Records framed on their bytes, with continuation lines and CR LFs.
  const std::string log = makeAppLog(600'000, 3);
  const PlainLineNumbers plain(log);
  const FileScanRun run = scanForErrorLevel(log, true);
  ASSERT_EQ(run.outcome, ScanOutcome::done);
  EXPECT_GT(run.stored.size(), 100u);
  for (const Stored& hit : run.stored) ASSERT_EQ(hit.line, plain.lineOf(hit.lineStart)) << hit.lineStart;
}

// App-log heads up to each 64 KiB boundary (where the numbering keeps a mark and the sequential reader may
// refill), then a line whose level is the condition's value, ended by `end`, placed so that its start or
// its terminator falls at, before or after the boundary; a continuation line and a head that holds the
// value in its message alone follow it.
std::string makeConditionBoundaryLog(const std::string& end) {
  int second = 0;
  const auto head = [&second](const char* level) {
    const int at = second++;
    return "2024-05-01 10:" + std::to_string(10 + at / 50 % 50) + ":" + std::to_string(10 + at % 50) +
           ".000 " + level + " [main] com.acme.Svc - ";
  };
  std::string log;
  std::size_t shift = 0;
  for (std::uint64_t boundary = 65'536; boundary <= 1'048'576; boundary += 65'536) {
    const std::string candidate = head("ERROR") + "request failed" + end;
    // The candidate's start at the boundary and a byte after it, its terminator's last byte, first byte
    // and the byte before it at the boundary, and a candidate well inside.
    const std::size_t befores[] = {
        0, 0, candidate.size() - 1, candidate.size() - end.size(), candidate.size() - end.size() + 1, 30};
    const std::size_t before = befores[shift % std::size(befores)];
    const std::uint64_t target = boundary - before + (shift % std::size(befores) == 1 ? 1 : 0);
    ++shift;
    while (log.size() + 300 < target) log += head("INFO") + "plain work done\n";
    std::string pad = head("DEBUG");
    log += pad + std::string(target - log.size() - pad.size() - 1, 'p') + "\n";
    log += candidate;
    log += "\tat com.acme.Svc.run(Svc.java:1)" + end;
    log += head("WARN") + "an error in the message only" + end;
  }
  return log;
}

// A condition on a field framed on its lines' bytes hands the record assembly each line that holds its
// value as the run of lines before it found the line: the counts, hits and line numbers are those of
// every line read through the line scanner, whatever ends the lines.
TEST(FileScanTest, FieldConditionLinesFoundByTheRunKeepTheirCountsAndNumbers) {
  struct Case {
    const char* name;
    std::string end;
  };
  const Case cases[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
  for (const Case& c : cases) {
    const std::string log = makeConditionBoundaryLog(c.end);
    const PlainLineNumbers plain(log);
    FileScanRun runs[2];
    for (bool sequential : {true, false}) {
      FileScanRun& run = runs[sequential ? 0 : 1];
      run = scanForErrorLevel(log, sequential);
      ASSERT_EQ(run.outcome, ScanOutcome::done) << c.name;
      ASSERT_EQ(run.stored.size(), 16u) << c.name << " sequential " << sequential;
      for (const Stored& hit : run.stored)
        EXPECT_EQ(hit.line, plain.lineOf(hit.lineStart)) << c.name << " sequential " << sequential;
    }
    EXPECT_EQ(runs[0].totals.counters.values, runs[1].totals.counters.values) << c.name;
    EXPECT_EQ(runs[0].excerpts, runs[1].excerpts) << c.name;
    expectSameHits(runs[0], runs[1], c.name);
  }
}

// A format whose records span lines tests a simple query line by line: lines without the expression's
// literals are framed but not tested, and the hits are those of the find path.
TEST(FileScanTest, ARegexQueryOverMultiLineRecordsFindsWhatTheFindPathFinds) {
  std::string log;
  for (int i = 0; i < 3000; ++i) {
    log += "2024-05-01 10:00:" + std::to_string(10 + i % 50) + ".000 " + (i % 3 ? "INFO" : "ERROR") +
           " [main] request " + std::to_string(i) + "\n";
    if (i % 4 == 0) log += "\tcaused by: timeout after " + std::to_string(i) + "ms\n";
  }
  auto format = std::make_shared<FormatContext>(
      makeFormatContext(kFormatAppLog, utf8ToUtf16(log), FormatContextOptions{}));
  ASSERT_TRUE(recordFramingLimits(*format).multiLine);
  for (std::u16string_view pattern : {u"timeout after [0-9]+ms", u"ERROR.*request 1[0-9]+"}) {
    const RegexScanSummary found = summariseRegexScan(log, pattern, true, false, format);
    EXPECT_GT(found.hits.size(), 100u) << toUtf8(pattern);
    EXPECT_EQ(summariseRegexScan(log, pattern, true, true, format), found) << toUtf8(pattern);
  }
}

}  // namespace
}  // namespace qv::scan

namespace qv::scan {
namespace {

// An application log of about `bytes` bytes whose heads open as `head` does (the time follows it), with up
// to `continuations` lines after each head: stack frames, a cause, an elision and a plain word line.
std::string makeHeadedLog(std::size_t bytes, const std::string& head, unsigned continuations, unsigned seed) {
  std::mt19937 random(seed);
  const char* words[] = {"alpha", "timeout", "TimeOut", "ok", "caf\xC3\xA9", "x=1"};
  const char* more[] = {"\tat com.example.Thing.run(Thing.java:12)",
                        "Caused by: java.io.IOException: timeout", "\t... 3 more", "continued ok",
                        "  indented timeout"};
  std::string log;
  for (int second = 0; log.size() < bytes; ++second) {
    std::string time =
        "2024-05-01 10:" + std::to_string(10 + second / 60 % 50) + ":" + std::to_string(10 + second % 50);
    log += head == "[" ? "[" + time + "] [WARN] "
                       : time + ".000 INFO  [main-" + std::to_string(second % 7) + "] c.e.shop.Order - ";
    for (unsigned w = random() % 5; w > 0; --w) log += std::string(words[random() % std::size(words)]) + " ";
    log += random() % 9 == 0 ? "\r\n" : "\n";
    for (unsigned n = continuations == 0 ? 0 : random() % (continuations + 1); n > 0; --n) {
      log += more[random() % std::size(more)];
      log += random() % 11 == 0 ? "\r\n" : "\n";
    }
  }
  return log;
}

TEST(FileScanTest, LinesFramedOnTheirBytesCountAsTheRecordAssemblyCountsThem) {
  // Heads a learnt layout reads and heads the general reading takes, with and without continuation lines,
  // plain and decoded as they stream: the lines a literal rules out are framed on their bytes, and must
  // give the hits, lines and records of every line taken through the record assembly.
  // A held file is one read whole already (a small file's sample): its lines are counted where they lie.
  enum class Storage { plain, held, gzip };
  struct Case {
    const char* label;
    std::string head;
    unsigned continuations;
    Storage storage;
  };
  const Case cases[] = {
      {"layout heads, multi-line, plain", "", 4, Storage::plain},
      {"layout heads, multi-line, held", "", 4, Storage::held},
      {"layout heads, multi-line, gzip", "", 4, Storage::gzip},
      {"bracketed heads, multi-line, plain", "[", 3, Storage::plain},
      {"bracketed heads, multi-line, held", "[", 3, Storage::held},
      {"bracketed heads, multi-line, gzip", "[", 3, Storage::gzip},
      {"layout heads, one line each, plain", "", 0, Storage::plain},
      {"layout heads, one line each, gzip", "", 0, Storage::gzip},
      {"bracketed heads, one line each, gzip", "[", 0, Storage::gzip},
  };
  for (const Case& c : cases) {
    const std::string log = makeHeadedLog(400'000, c.head, c.continuations, 11);
    auto format = std::make_shared<FormatContext>(
        makeFormatContext(kFormatAppLog, utf8ToUtf16(log.substr(0, 8'000)), FormatContextOptions{}));
    test::TempFolder folder;
    const std::string gz = folder.path() + "/app.log.gz";
    if (c.storage == Storage::gzip) test::writeCompressed(gz, test::Filter::Gzip, log);
    FileScanRun runs[2];
    for (int i = 0; i < 2; ++i) {
      ScanContext context;
      setQuery(context, u"TIMEOUT", false, false, i == 0 ? QueryWay::simple : QueryWay::simpleWithWindow);
      std::unique_ptr<FileScan> scan;
      if (c.storage == Storage::gzip) {
        auto stream = ArchiveStreamSource::open(utf8ToUtf16(gz), {});
        ASSERT_TRUE(stream) << c.label;
        scan = FileScan::overStream(std::move(*stream), {}, kFileScanTestLineLimit, format, 3, u"app.log.gz");
      } else if (c.storage == Storage::held) {
        auto copy = std::make_unique<std::uint8_t[]>(log.size());
        std::copy(log.begin(), log.end(), copy.get());
        const std::span<const std::uint8_t> whole(copy.get(), log.size());
        scan = std::make_unique<FileScan>(
            std::make_unique<HeldPrefixSource>(std::move(copy), whole, std::make_unique<MemorySource>(log)),
            TextEncoding{}, log.size(), kFileScanTestLineLimit, format, nullptr, 1, 0, u"app.log");
        scan->setSliceThreads(1);
      } else {
        scan = scanOverBytes(log, {}, format);
      }
      runs[i] = runFileScan(*scan, context);
      ASSERT_EQ(runs[i].outcome, ScanOutcome::done) << c.label << ": " << toUtf8(runs[i].message);
    }
    EXPECT_EQ(hitLineStarts(runs[0]), referenceLineStarts(log, "timeout", false)) << c.label;
    EXPECT_GT(runs[1].totals.counters[Counter::recordsSearched], 1'000u) << c.label;
    for (Counter counter : {Counter::matches, Counter::linesSearched, Counter::recordsSearched,
                            Counter::bytesSearched, Counter::linesPrefiltered}) {
      // A plain file's literal takes the find path, which frames only the lines it hits but counts the
      // records it passes all the same.
      EXPECT_EQ(runs[0].totals.counters[counter], runs[1].totals.counters[counter])
          << c.label << ", counter " << static_cast<int>(counter);
    }
    expectSameHits(runs[0], runs[1], c.label);
  }
}

}  // namespace
}  // namespace qv::scan
