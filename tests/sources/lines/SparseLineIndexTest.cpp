#include "sources/lines/SparseLineIndex.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;

constexpr TextEncoding kIndexUtf8{EncodingKind::Utf8, 0, false};
constexpr TextEncoding kUtf16Le{EncodingKind::Utf16Le, 0, false};
constexpr TextEncoding kUtf16Be{EncodingKind::Utf16Be, 0, false};

// What a plain walk over the units finds: where each line starts and how many line ends lie before each
// position (a CR counted once its successor is known, or at the end of the data).
struct LinearScan {
  std::vector<std::uint64_t> lineStarts;
  std::vector<std::uint64_t> endsBefore;  // by unit position from the base, one more entry for the end
  std::uint64_t total = 0;
};

char16_t unitOf(const std::string& bytes, std::uint64_t at, const TextEncoding& encoding) {
  const auto b = [&](std::uint64_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  switch (encoding.kind) {
    case EncodingKind::Utf16Le:
      return static_cast<char16_t>(b(at) | (b(at + 1) << 8));
    case EncodingKind::Utf16Be:
      return static_cast<char16_t>((b(at) << 8) | b(at + 1));
    default:
      return b(at);
  }
}

LinearScan scanLinearly(const std::string& bytes, const TextEncoding& encoding, std::uint64_t base) {
  const std::uint64_t unit = codeUnitSize(encoding);
  const std::uint64_t end = base + (bytes.size() - base) / unit * unit;
  LinearScan scan;
  if (base < end) scan.lineStarts.push_back(base);
  std::uint64_t ends = 0;
  for (std::uint64_t at = base; at < end; at += unit) {
    scan.endsBefore.push_back(ends);
    const char16_t u = unitOf(bytes, at, encoding);
    const bool crlf = u == '\r' && at + unit < end && unitOf(bytes, at + unit, encoding) == '\n';
    if ((u == '\n' || u == '\r') && !crlf) {
      ++ends;
      if (at + unit < end) scan.lineStarts.push_back(at + unit);
    }
  }
  scan.endsBefore.push_back(ends);
  scan.total = ends;
  return scan;
}

std::string encode(const std::string& ascii, const TextEncoding& encoding) {
  if (codeUnitSize(encoding) == 1) return ascii;
  std::string out;
  for (char c : ascii)
    out += encoding.kind == EncodingKind::Utf16Le ? std::string{c, '\0'} : std::string{'\0', c};
  return out;
}

// Runs steps until the index reaches `limit`, each committed as its owner would.
void indexUpTo(SparseLineIndex& index, BlockCache& cache, const TextEncoding& encoding, std::uint64_t limit) {
  while (true) {
    const LineScanState before = index.state();
    LineScanState step = before;
    std::vector<LineCheckpoint> found;
    ASSERT_TRUE(SparseLineIndex::scan(cache, encoding, step, limit, index.interval(), found, nullptr));
    if (step.position == before.position) return;
    ASSERT_TRUE(index.append(before, step, found));
  }
}

// Every checkpoint holds the line ends before it and stands neither between a CR and its LF nor right
// after a lone CR; every line is found from the checkpoint for it; counting agrees anywhere.
void expectAgreesWithLinearScan(const SparseLineIndex& index, BlockCache& cache, const std::string& bytes,
                                const TextEncoding& encoding, const std::string& where) {
  const std::uint64_t base = index.base();
  const std::uint64_t unit = codeUnitSize(encoding);
  const LinearScan linear = scanLinearly(bytes, encoding, base);
  const std::uint64_t end = base + (bytes.size() - base) / unit * unit;
  ASSERT_EQ(index.state().position, end) << where;
  ASSERT_EQ(index.settledCount(), linear.total) << where;

  const auto& checkpoints = index.checkpoints();
  for (std::size_t i = 0; i < checkpoints.size(); ++i) {
    const LineCheckpoint& c = checkpoints[i];
    if (i > 0) {
      ASSERT_GE(c.position, checkpoints[i - 1].position + index.interval()) << where;
    }
    ASSERT_EQ((c.position - base) % unit, 0u) << where;
    ASSERT_EQ(c.count, linear.endsBefore[(c.position - base) / unit])
        << where << " checkpoint " << c.position;
    if (c.position > base) {
      ASSERT_NE(unitOf(bytes, c.position - unit, encoding), u'\r') << where;
    }
  }
  for (std::uint64_t line = 0; line < linear.lineStarts.size(); ++line) {
    const auto from = index.checkpointAtOrBefore(line);
    ASSERT_TRUE(from) << where;
    ASSERT_EQ(findLineStart(cache, encoding, *from, line, end).value(), linear.lineStarts[line])
        << where << " line " << line;
  }
  const auto past = index.checkpointAtOrBefore(linear.lineStarts.size());
  EXPECT_FALSE(findLineStart(cache, encoding, *past, linear.lineStarts.size(), end).value()) << where;

  // Every position of a small file; a spread of them in a large one.
  const std::uint64_t stride = std::max<std::uint64_t>(1, (end - base) / unit / 4000) * unit;
  for (std::uint64_t p = base; p <= end; p += stride) {
    const auto c = index.checkpointBefore(p);
    ASSERT_TRUE(c) << where;
    auto n = countTerminators(cache, encoding, c->position, p, end);
    // A CR just before p is counted by countTerminators whatever follows.
    const bool crBefore = p > base && unitOf(bytes, p - unit, encoding) == u'\r';
    const bool lfAt = p < end && unitOf(bytes, p, encoding) == u'\n';
    ASSERT_EQ(c->count + n.value(), linear.endsBefore[(p - base) / unit] + (crBefore && lfAt ? 1 : 0))
        << where << " position " << p;
  }
}

TEST(SparseLineIndex, CountsCrLfOnceAndAPendingCrWhenSettled) {
  struct Case {
    const char* bytes;
    std::uint64_t ends;
  };
  const Case cases[] = {
      {"a\r\nb", 1}, {"a\rb", 1}, {"\r\r", 2}, {"ab\r", 1}, {"\n\n\r\n\r", 4}, {"", 0}, {"no end", 0},
  };
  for (const TextEncoding& encoding : {kIndexUtf8, kUtf16Le, kUtf16Be}) {
    for (const Case& c : cases) {
      MemorySource source(encode(c.bytes, encoding));
      BlockCache cache(&source, 16, 2);
      EXPECT_EQ(countTerminators(cache, encoding, 0, source.size(), source.size()).value(), c.ends)
          << c.bytes;
      SparseLineIndex index(64);
      indexUpTo(index, cache, encoding, source.size());
      EXPECT_EQ(index.settledCount(), c.ends) << c.bytes;
    }
  }
  MemorySource source("abc");
  BlockCache cache(&source, 16, 2);
  EXPECT_EQ(countTerminators(cache, kIndexUtf8, 2, 1, 3).value(), 0u);
}

TEST(SparseLineIndex, CrAtTheEndOfAStepStaysPendingUntilTheNextUnit) {
  MemorySource source("one\r\ntwo\r");
  BlockCache cache(&source, 16, 2);
  SparseLineIndex index(64);
  indexUpTo(index, cache, kIndexUtf8, 4);  // the snapshot ends between CR and LF
  EXPECT_EQ(index.state().count, 0u);
  EXPECT_TRUE(index.state().pendingCR);
  EXPECT_EQ(index.settledCount(), 1u);
  indexUpTo(index, cache, kIndexUtf8, source.size());
  EXPECT_EQ(index.state().count, 1u);  // CR LF counted once; the final CR is pending again
  EXPECT_TRUE(index.state().pendingCR);
  EXPECT_EQ(index.settledCount(), 2u);
}

TEST(SparseLineIndex, LongLineGetsCheckpointsInsideIt) {
  MemorySource source(std::string(1000, 'x'));
  BlockCache cache(&source, 256, 2);
  SparseLineIndex index(10);  // raised to 64
  EXPECT_EQ(index.interval(), 64u);
  indexUpTo(index, cache, kIndexUtf8, source.size());
  const auto& checkpoints = index.checkpoints();
  ASSERT_EQ(checkpoints.size(), 1 + 1000 / 64);
  for (std::size_t i = 0; i < checkpoints.size(); ++i) EXPECT_EQ(checkpoints[i], (LineCheckpoint{64 * i, 0}));
  EXPECT_EQ(index.checkpointBefore(130)->position, 128u);
}

TEST(SparseLineIndex, CheckpointNeverSplitsCrLf) {
  // The checkpoint falls due exactly between CR and LF; it moves to the next line start.
  MemorySource source(std::string(63, 'x') + "\r\n" + std::string(10, 'y'));
  BlockCache cache(&source, 16, 2);
  SparseLineIndex index(64);
  indexUpTo(index, cache, kIndexUtf8, source.size());
  ASSERT_EQ(index.checkpoints().size(), 2u);
  EXPECT_EQ(index.checkpoints()[1], (LineCheckpoint{65, 1}));
}

struct LineLengths {
  std::uint32_t longEvery;  // one line in this many is long
  std::size_t longLine;
  std::uint32_t shortBelow;
};

// Lines ending in LF, CR or CR LF at random, to at least `size` bytes.
std::string mixedLines(std::uint32_t seed, std::size_t size, const LineLengths& lengths) {
  std::mt19937 random(seed);
  std::string ascii;
  while (ascii.size() < size) {
    ascii += std::string(random() % lengths.longEvery == 0 ? lengths.longLine : random() % lengths.shortBelow,
                         'x');
    const auto end = random() % 3;
    ascii += end == 0 ? "\n" : end == 1 ? "\r" : "\r\n";
  }
  return ascii;
}

// The same bytes read by one thread at a time.
class OneReaderSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  bool readsConcurrently() const override { return false; }
};

// Steps of a megabyte or more are read by several threads and counted by chunks: line ends across the
// chunks' and the parts' edges (a CR LF among them), from a base inside the data, in every unit order and
// with checkpoints near and far apart, give the index one reader gives, and what a plain walk gives; a
// read that fails midway commits the lines before it.
TEST(SparseLineIndex, LargeStepsReadInPartsAgreeWithOneReader) {
  const std::string ascii = mixedLines(54, (5u << 19) + 777, {50, 40'000, 800});
  for (const TextEncoding& encoding : {kIndexUtf8, kUtf16Le, kUtf16Be}) {
    const std::string bytes = encode(ascii, encoding);
    for (std::uint64_t interval : {std::uint64_t{4096}, std::uint64_t{1} << 20}) {
      const std::string where =
          "unit " + std::to_string(codeUnitSize(encoding)) + ", interval " + std::to_string(interval);
      MemorySource parallel(bytes);
      OneReaderSource single(bytes);
      BlockCache parallelCache(&parallel, 4096, 2);
      BlockCache singleCache(&single, 4096, 2);
      SparseLineIndex inParts(interval);
      SparseLineIndex whole(interval);
      inParts.reset(2 * codeUnitSize(encoding));
      whole.reset(2 * codeUnitSize(encoding));
      indexUpTo(inParts, parallelCache, encoding, bytes.size());
      indexUpTo(whole, singleCache, encoding, bytes.size());
      EXPECT_EQ(inParts.checkpoints(), whole.checkpoints()) << where;
      EXPECT_EQ(inParts.settledCount(), whole.settledCount()) << where;
      EXPECT_EQ(inParts.state().position, whole.state().position) << where;
      if (interval == 4096 && codeUnitSize(encoding) == 1)
        expectAgreesWithLinearScan(inParts, parallelCache, bytes, encoding, where);
    }
  }

  MemorySource failing(ascii);
  failing.failReadsFrom(2'000'000);
  BlockCache cache(&failing, 4096, 2);
  LineScanState state;
  std::vector<LineCheckpoint> found;
  EXPECT_FALSE(SparseLineIndex::scan(cache, kIndexUtf8, state, failing.size(), 4096, found, nullptr));
  EXPECT_GT(state.position, 0u);
  EXPECT_LE(state.position, 2'000'000u);
  const LinearScan linear = scanLinearly(ascii.substr(0, state.position), kIndexUtf8, 0);
  EXPECT_EQ(state.count + (state.pendingCR ? 1 : 0), linear.total);
  ASSERT_FALSE(found.empty());
  EXPECT_LE(found.back().position, state.position);
}

TEST(SparseLineIndex, StaleCommitsCancelledAndShortStepsChangeNothing) {
  MemorySource source(std::string(500, 'x') + "\n" + std::string(500, 'y') + "\n");
  BlockCache cache(&source, 64, 2);
  SparseLineIndex index(64);
  const LineScanState start = index.state();
  LineScanState step = start;
  std::vector<LineCheckpoint> found;
  ASSERT_TRUE(SparseLineIndex::scan(cache, kIndexUtf8, step, source.size(), 64, found, nullptr));
  ASSERT_TRUE(index.append(start, step, found));
  const auto checkpoints = index.checkpoints();
  EXPECT_FALSE(index.append(start, step, found));  // the index has moved on since `start`
  EXPECT_EQ(index.checkpoints(), checkpoints);

  std::atomic<bool> cancel{true};
  index.reset(0);
  LineScanState cancelled = index.state();
  auto status = SparseLineIndex::scan(cache, kIndexUtf8, cancelled, source.size(), 64, found, &cancel);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ErrorKind::Cancelled);
  EXPECT_STREQ(status.error().context, "SparseLineIndex::scan");

  source.truncate(100);
  cache.invalidate();
  LineScanState shrunk = index.state();
  status = SparseLineIndex::scan(cache, kIndexUtf8, shrunk, 1002, 64, found, nullptr);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ErrorKind::FileChanged);
  auto counted = countTerminators(cache, kIndexUtf8, 0, 1002, 1002);
  ASSERT_FALSE(counted);
  EXPECT_EQ(counted.error().kind, ErrorKind::FileChanged);
}

TEST(SparseLineIndex, Utf16IgnoresAnOddLastByte) {
  MemorySource source(encode("a\nb\n", kUtf16Be) + "\x0A");
  BlockCache cache(&source, 16, 2);
  SparseLineIndex index(64);
  indexUpTo(index, cache, kUtf16Be, source.size());
  EXPECT_EQ(index.state().position, 8u);
  EXPECT_EQ(index.settledCount(), 2u);
}

std::string randomText(std::mt19937& random, std::size_t size) {
  static const char* const kPieces[] = {"\n", "\r", "\r\n", "\r\r", "\n\r", "a", "text ", "x"};
  std::string text;
  while (text.size() < size) {
    const int pick = static_cast<int>(random() % 9);
    if (pick == 8) {
      text += std::string(random() % 400, 'L');  // a line longer than the interval
    } else {
      text += kPieces[pick];
    }
  }
  return text;
}

// Files of every shape, indexed in steps whose limits fall anywhere (inside CR LF pairs too), with
// several intervals and block sizes: line N is where the plain walk finds it.
TEST(SparseLineIndex, LinesMapToWhereALinearScanFindsThem) {
  std::mt19937 random(5);
  for (int round = 0; round < 120; ++round) {
    const TextEncoding encoding = round % 3 == 0 ? kIndexUtf8 : round % 3 == 1 ? kUtf16Le : kUtf16Be;
    const std::uint64_t base = (round % 4 == 0) ? 2 * (random() % 8) : 0;
    const std::string bytes = encode(randomText(random, 50 + random() % 3000), encoding);
    MemorySource source(bytes);
    BlockCache cache(&source, 16 + 2 * (random() % 300), 2 + random() % 3);
    SparseLineIndex index(64 + random() % 200);
    index.reset(base);
    for (std::uint64_t limit = base; limit < bytes.size();) {
      limit = std::min<std::uint64_t>(bytes.size(), limit + 1 + random() % 700);
      indexUpTo(index, cache, encoding, limit);
    }
    expectAgreesWithLinearScan(
        index, cache, bytes, encoding,
        "round " + std::to_string(round) + " interval " + std::to_string(index.interval()));
  }
}

// A writer appends lines to a real file (cutting CR LF pairs between its writes) while the index follows
// the size it sees; once the writer is done, the index matches a plain walk of the whole file.
TEST(SparseLineIndex, FileGrowingWhileIndexedStaysRight) {
  test::TempFolder folder;
  const std::string path = folder.write("growing.log", "");
  std::atomic<bool> writing{true};
  std::atomic<std::uint64_t> indexedTo{0};
  std::string written;
  std::thread writer([&] {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    std::mt19937 random(9);
    for (int i = 0; i < 3000; ++i) {
      const std::string text = randomText(random, 1 + random() % 200);
      out << text.substr(0, text.size() / 2) << std::flush;
      std::this_thread::yield();
      out << text.substr(text.size() / 2) << std::flush;
      written += text;
      // Now and then the writer lets the index catch up, so that it surely sees the file grow.
      while (i % 300 == 299 && indexedTo.load() < written.size()) std::this_thread::yield();
    }
    writing = false;
  });
  auto source = FileSource::open(folder.wide("growing.log")).value();
  BlockCache cache(source.get(), 4096, 4);
  SparseLineIndex index(1024);
  int growths = 0;
  while (true) {
    const bool last = !writing.load();
    const std::uint64_t size = source->size().value();
    LineScanState before = index.state();
    LineScanState step = before;
    std::vector<LineCheckpoint> found;
    ASSERT_TRUE(SparseLineIndex::scan(cache, kIndexUtf8, step, size, index.interval(), found, nullptr));
    ASSERT_TRUE(index.append(before, step, found));
    indexedTo = step.position;
    if (last && step.position == size) break;
    if (step.position == before.position) std::this_thread::yield();
    growths += step.position != before.position;
  }
  writer.join();
  EXPECT_GE(growths, 10);
  expectAgreesWithLinearScan(index, cache, written, kIndexUtf8, "grown file");
}

// Runs `work` on a thread of its own, one that may use one core only if `oneCore`, so the index counts
// there as on a machine with one. A new thread maps its first step of a file, and reads its second.
void onNewThread(bool oneCore, const std::function<void()>& work) {
  std::thread thread([&] {
    if (oneCore) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(sched_getcpu(), &set);
      ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(set), &set), 0);
    }
    work();
  });
  thread.join();
}

// Lines of every ending, some longer than a read piece, with a megabyte and more: steps a file holds in
// the page cache are counted from its mapped pages (and the next ones read), on one core and on several,
// and give the index that reading the same bytes gives.
TEST(SparseLineIndex, AFileCountedFromItsMappedPagesAgreesWithReadingIt) {
  const std::string ascii = mixedLines(61, (11u << 19) + 333, {40, 300'000, 700});
  test::TempFolder folder;
  for (const TextEncoding& encoding : {kIndexUtf8, kUtf16Le, kUtf16Be}) {
    const std::string bytes = encode(ascii, encoding);
    folder.write("mapped.log", bytes);
    auto file = FileSource::open(folder.wide("mapped.log")).value();
    for (std::uint64_t interval : {std::uint64_t{4096}, std::uint64_t{1} << 20}) {
      const std::string where =
          "unit " + std::to_string(codeUnitSize(encoding)) + ", interval " + std::to_string(interval);
      OneReaderSource read(bytes);
      BlockCache readCache(&read, 4096, 2);
      SparseLineIndex expected(interval);
      expected.reset(2 * codeUnitSize(encoding));
      indexUpTo(expected, readCache, encoding, bytes.size());
      BlockCache fileCache(file.get(), 4096, 2);
      SparseLineIndex severalCores(interval);
      SparseLineIndex oneCore(interval);
      severalCores.reset(2 * codeUnitSize(encoding));
      oneCore.reset(2 * codeUnitSize(encoding));
      onNewThread(false, [&] { indexUpTo(severalCores, fileCache, encoding, bytes.size()); });
      onNewThread(true, [&] { indexUpTo(oneCore, fileCache, encoding, bytes.size()); });
      for (const SparseLineIndex* mapped : {&severalCores, &oneCore}) {
        EXPECT_EQ(mapped->checkpoints(), expected.checkpoints()) << where;
        EXPECT_EQ(mapped->settledCount(), expected.settledCount()) << where;
        EXPECT_EQ(mapped->state().position, expected.state().position) << where;
      }
      if (interval == 4096 && codeUnitSize(encoding) == 1)
        expectAgreesWithLinearScan(severalCores, fileCache, bytes, encoding, where);
    }
  }
}

// A log cut short while its mapped pages are counted (a new thread maps its first step): the process
// lives on, the step that met the cut fails as a short read does, and every count committed before it
// is right. Without the bus-error guard the first cut inside a mapped step ends the process.
TEST(SparseLineIndex, AFileCutWhileItsPagesAreCountedFailsTheStepAndKeepsWhatWasRight) {
  // On one core the count of a step ends before the cutter gets its turn (the guard itself is tested
  // with the mapped window's own tests).
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "a cut meets the count only where they run on two cores";
  std::mt19937 random(83);
  std::string content;
  std::vector<std::uint64_t> lineEnds;
  while (content.size() < (8u << 20)) {
    content += std::string(random() % 300, 'x');
    lineEnds.push_back(content.size());
    content += '\n';
  }
  const auto endsBefore = [&](std::uint64_t position) {
    return static_cast<std::uint64_t>(std::lower_bound(lineEnds.begin(), lineEnds.end(), position) -
                                      lineEnds.begin());
  };
  test::TempFolder folder;
  const std::string path = folder.path("cut.log");
  int cutMidway = 0;
  // The moment of each cut is drawn over the time one whole count took here (the round before the
  // first, which cuts nothing), so that cuts fall inside the count on a fast machine and a slow one. The
  // cutter sleeps until then: a thread that wakes takes its turn from the counting one, also where both
  // share one core.
  std::chrono::nanoseconds whole{1};
  for (int round = -1; round < 400 && (round < 40 || cutMidway < 5); ++round) {
    folder.write("cut.log", content);
    auto file = FileSource::open(folder.wide("cut.log")).value();
    const bool cuts = round >= 0;
    const std::uint64_t cut = random() % content.size();
    const std::chrono::nanoseconds delay(random() % static_cast<std::uint64_t>(whole.count()));
    std::atomic<bool> scanning{false};
    std::thread cutter([&] {
      if (!cuts) return;
      while (!scanning.load()) std::this_thread::yield();
      std::this_thread::sleep_for(delay);
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
    });
    BlockCache cache(file.get(), 4096, 2);
    SparseLineIndex index(1 << 16);
    Status status = ok();
    onNewThread(false, [&] {
      const auto started = std::chrono::steady_clock::now();
      scanning = true;
      while (status && index.state().position < content.size()) {
        const LineScanState before = index.state();
        LineScanState step = before;
        std::vector<LineCheckpoint> found;
        status =
            SparseLineIndex::scan(cache, kIndexUtf8, step, content.size(), index.interval(), found, nullptr);
        ASSERT_EQ(step.count, endsBefore(step.position)) << "round " << round;
        for (const LineCheckpoint& c : found) ASSERT_EQ(c.count, endsBefore(c.position)) << "round " << round;
        ASSERT_TRUE(index.append(before, step, found));
      }
      if (!cuts) whole = std::max(std::chrono::steady_clock::now() - started, whole);
    });
    cutter.join();
    if (!cuts) {
      ASSERT_TRUE(status) << "the file was not cut, yet its count failed";
      continue;
    }
    if (!status) {
      EXPECT_EQ(status.error().kind, ErrorKind::FileChanged) << "round " << round;
      ++cutMidway;
    }
  }
  EXPECT_GE(cutMidway, 5) << "the cut never came while the file was counted";
}

}  // namespace
}  // namespace qv
