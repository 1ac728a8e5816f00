#include "documents/caret/CaretPosition.h"

#include <gtest/gtest.h>

#include "core/tasks/TaskExecutor.h"
#include "documents/caret/ColumnJob.h"
#include "sources/archive/ArchiveFailure.h"
#include "support/files/PeriodicLine.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/CallCounter.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::kPeriodBytes;
using test::kPeriodCodePoints;
using test::MemorySource;
using test::periodicLine;

struct Document {
  Document(ByteSource* source, std::uint64_t size, std::uint64_t maxLine)
      : cache(source, 65'536, 16), scanner(cache, maxLine) {
    scanner.reset({}, size);
  }
  Result<CaretPosition> at(std::uint64_t caret) {
    return caretPosition(scanner, layouts, columns, generation, caret, 4);
  }
  BlockCache cache;
  LineScanner scanner;
  RowLayoutCache layouts;
  ColumnCache columns;
  std::uint64_t generation = 1;
};

TEST(CaretPosition, CountsCodePointsFromTheLineStart) {
  const std::string text = "first\nx\xF0\x9F\x98\x80y\tz\n\nlast";
  MemorySource source(text);
  Document doc(&source, text.size(), 1 << 20);
  struct Case {
    std::uint64_t caret;
    std::uint64_t column;
    std::uint64_t pieceStart;
  };
  const Case cases[] = {
      {0, 1, 0},  {3, 4, 0},  {5, 6, 0},  {6, 1, 6},   {7, 2, 6},   {8, 3, 6},  // inside the emoji: before it
      {11, 3, 6}, {12, 4, 6}, {14, 6, 6}, {15, 1, 15}, {16, 1, 16}, {17, 2, 16}, {99, 5, 16},
  };
  for (const auto& c : cases) {
    auto position = doc.at(c.caret);
    ASSERT_TRUE(position) << c.caret;
    EXPECT_TRUE(position->exact);
    EXPECT_EQ(position->column, c.column) << c.caret;
    EXPECT_EQ(position->pieceStart, c.pieceStart) << c.caret;
    EXPECT_EQ(position->lineStart, c.pieceStart);
  }
}

TEST(CaretPosition, LongLineCountsBackOverPiecesUpTo4MiB) {
  const std::uint64_t size = 3'000'000;
  const auto source = periodicLine(size);
  Document doc(source.get(), size, 1 << 20);               // pieces of about 1 MiB
  const std::uint64_t caret = 290'000 * kPeriodBytes + 5;  // the "€" of period 290,000, in the third piece
  auto position = doc.at(caret);
  ASSERT_TRUE(position);
  EXPECT_TRUE(position->exact);
  EXPECT_EQ(position->column, 290'000 * kPeriodCodePoints + 4 + 1);
  EXPECT_GE(position->pieceStart, 2u << 20);
  EXPECT_EQ(position->unitOffset, caret - position->pieceStart);
  EXPECT_TRUE(doc.columns.valid);
  EXPECT_EQ(doc.columns.position, position->pieceStart);
}

// A view's layout of the caret's piece serves whatever tab width and wrap it was made for; the session
// lays the piece out only without one, or once the data shrank under it.
TEST(CaretPosition, ReadsALongPieceThroughTheShownLayout) {
  const std::uint64_t size = 3'000'000;
  const auto source = periodicLine(size);
  Document doc(source.get(), size, 1 << 20);
  const std::uint64_t caret = 290'000 * kPeriodBytes + 5;
  const CaretPosition alone = doc.at(caret).value();
  ASSERT_EQ(doc.layouts.built(), 1u);

  Document viewed(source.get(), size, 1 << 20);
  RowLayoutCache shown;
  const LineExtent piece = viewed.scanner.lineAt(viewed.scanner.lineStartOf(caret).value()).value();
  ASSERT_TRUE(shown.get(viewed.scanner, piece, 8, RowWrap{120, 2, 2}));
  const CaretPosition through =
      caretPosition(viewed.scanner, viewed.layouts, viewed.columns, 1, caret, 4, &shown).value();
  EXPECT_EQ(viewed.layouts.built(), 0u);
  EXPECT_EQ(through.column, alone.column);
  EXPECT_EQ(through.unitOffset, alone.unitOffset);
  EXPECT_EQ(through.pieceStart, alone.pieceStart);
  EXPECT_EQ(through.pieceEnd, alone.pieceEnd);

  viewed.scanner.setDataEnd(size - 1);
  EXPECT_EQ(shown.find(viewed.scanner, piece), nullptr);
}

TEST(CaretPosition, DeepCaretIsUnknownUntilTheColumnJobAnswers) {
  const std::uint64_t size = 10'000'000;
  const auto source = periodicLine(size);
  Document doc(source.get(), size, 1 << 20);
  const std::uint64_t period = 900'000;                   // 9 MB into the line
  const std::uint64_t caret = period * kPeriodBytes + 7;  // inside its "€": counted up to the "c" after it
  auto first = doc.at(caret);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->exact);
  EXPECT_EQ(first->column, 0u);
  EXPECT_FALSE(doc.columns.valid);

  auto makeJob = [&](std::uint64_t generation) {
    ColumnJobSetup setup;
    setup.generation = generation;
    setup.target = first->pieceStart;
    setup.source = periodicLine(size);
    setup.dataEnd = size;
    setup.maxLineLength = doc.scanner.maxLineLength();
    return std::make_shared<ColumnJob>(std::move(setup));
  };
  auto job = makeJob(1);
  int slices = 1;
  while (job->run()) ++slices;
  EXPECT_GE(slices, 2);  // 4 MiB a slice
  EXPECT_TRUE(job->outcome().found);
  EXPECT_EQ(job->outcome().lineStart, 0u);

  EXPECT_FALSE(job->applyTo(doc.columns, 2));  // an answer for an older generation is never used
  EXPECT_TRUE(job->applyTo(doc.columns, 1));
  EXPECT_FALSE(job->applyTo(doc.columns, 1));  // already there
  auto exact = doc.at(caret);
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->exact);
  EXPECT_EQ(exact->column, period * kPeriodCodePoints + 5 + 1);
  // Within the same piece, and in the piece before it (counted forward to the cached piece).
  EXPECT_EQ(doc.at(caret + kPeriodBytes)->column, exact->column + kPeriodCodePoints);
  const std::uint64_t earlier = caret - 120'000 * kPeriodBytes;
  auto before = doc.at(earlier);
  ASSERT_TRUE(before && before->exact);
  EXPECT_LT(before->pieceStart, exact->pieceStart);
  EXPECT_EQ(before->column, exact->column - 120'000 * kPeriodCodePoints);

  // A new generation empties the cache.
  doc.generation = 2;
  EXPECT_FALSE(doc.at(caret)->exact);

  auto stopped = makeJob(2);
  stopped->requestStop();
  EXPECT_FALSE(stopped->run());
  EXPECT_FALSE(stopped->outcome().found);
  EXPECT_TRUE(stopped->outcome().done);
}

// A walk back that gave up at the limit is not made again for the next caret in the same piece or an
// earlier piece of the same line: the answer would be the same, and each walk reads 4 MiB on the window
// thread. The column job's answer ends the wait.
TEST(CaretPosition, DeepCaretWalksBackOncePerPieceUntilTheColumnJobAnswers) {
  const std::uint64_t size = 10'000'000;
  auto owned = periodicLine(size);
  test::PatternSource& source = *owned;
  Document doc(&source, size, 1 << 20);
  const std::uint64_t caret = 900'000 * kPeriodBytes + 7;
  auto first = doc.at(caret);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->exact);
  const std::uint64_t afterFirst = source.bytesRead();
  EXPECT_GE(afterFirst, kCaretWalkBytes);

  for (const std::uint64_t step : {kPeriodBytes, 2 * kPeriodBytes, 100 * kPeriodBytes}) {
    auto again = doc.at(caret + step);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->exact);
    EXPECT_EQ(again->column, 0u);
    EXPECT_EQ(again->pieceStart, first->pieceStart);
  }
  EXPECT_LT(source.bytesRead() - afterFirst, 2u << 20);  // the piece itself, not the walk

  // The piece before, and one further back, in the same line: what the first walk found is not walked
  // again, only the pieces below it are looked at.
  for (const std::uint64_t back : {std::uint64_t{5}, std::uint64_t{210'000}}) {
    const std::uint64_t before = source.bytesRead();
    auto other = doc.at(first->pieceStart - back * kPeriodBytes);
    ASSERT_TRUE(other);
    EXPECT_LT(other->pieceStart, first->pieceStart);
    EXPECT_FALSE(other->exact);
    EXPECT_EQ(other->column, 0u);
    EXPECT_LT(source.bytesRead() - before, kCaretWalkBytes);  // a walk would count 4 MiB and more
  }

  ColumnJobSetup setup;
  setup.generation = 1;
  setup.target = first->pieceStart;
  setup.source = periodicLine(size);
  setup.dataEnd = size;
  setup.maxLineLength = doc.scanner.maxLineLength();
  ColumnJob job(std::move(setup));
  while (job.run()) {
  }
  ASSERT_TRUE(job.applyTo(doc.columns, 1));
  auto exact = doc.at(caret);
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->exact);
  EXPECT_EQ(exact->column, 900'000 * kPeriodCodePoints + 5 + 1);
}

// On an executor, over a plain source and over one busy once at every offset, as an archive entry whose
// readers are all in use or whose decoding is on its way: a busy read is made again, what was counted
// before it stays counted, and the job tells of its end.
TEST(ColumnJob, RunsOnAnExecutorReadsABusySourceAgainAndNotifies) {
  const struct {
    const char* busy;  // none: never busy
    std::uint64_t piece;
    std::uint64_t pieces;
  } cases[] = {{nullptr, 1 << 20, 6}, {kArchiveReadersBusy, 65'536, 6}, {kArchiveDecodingAhead, 65'536, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.busy ? c.busy : "not busy");
    const std::string text = "head\n" + std::string(c.pieces * c.piece, 'q');
    test::CallCounter notified;
    ColumnJobSetup setup;
    setup.documentId = 9;
    setup.generation = 1;
    setup.target = 5 + (c.pieces - 1) * c.piece;  // the start of the last piece
    setup.notify = [&](std::uint32_t id) {
      EXPECT_EQ(id, 9u);
      notified.add();
    };
    setup.source = std::make_unique<MemorySource>(text);
    if (c.busy) setup.source = std::make_unique<test::BusyOnceSource>(std::move(setup.source), c.busy);
    setup.dataEnd = text.size();
    setup.maxLineLength = c.piece;
    auto job = std::make_shared<ColumnJob>(std::move(setup));
    {
      TaskExecutor executor(2, true);
      ColumnJob::post(job, executor);
      // Two slices over 5 MiB: minutes, not seconds, under ThreadSanitizer on a loaded machine.
      ASSERT_TRUE(notified.waitFor(1, std::chrono::minutes(3)));
      executor.shutdown(5000);
    }
    const auto outcome = job->outcome();
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.lineStart, 5u);
    EXPECT_EQ(outcome.codePoints, job->target() - 5);
  }
}

}  // namespace
}  // namespace qv
