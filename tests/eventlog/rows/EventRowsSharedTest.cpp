/*
 * Exercises the row store and the provider name table directly, without a session or a reader.
 * Rows are appended with chosen ids, flags and message sizes, and the tests follow what that does
 * to three ways of naming a row: its index among the rows held, its sequence, which keeps counting
 * across evictions and clears, and its record id, which can repeat. Byte and pending-message
 * totals are checked alongside, since append, applyMessage and clear must all keep them right.
 */
#include "eventlog/rows/EventRowsShared.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "eventlog/texts/EventRowTexts.h"

namespace qv {
namespace {

EventRow storedEvent(std::uint64_t recordId, std::u16string message = u"m", std::uint8_t flags = 0) {
  EventRow row;
  row.recordId = recordId;
  row.message = std::move(message);
  row.flags = flags;
  return row;
}

EventRow storedMarker(EventMarkerKind kind) {
  EventRow row;
  row.marker = static_cast<std::uint8_t>(kind);
  row.recordId = 999'999;  // the store gives a marker the id of the event before it
  return row;
}

TEST(EventRowsSharedTest, TheRowLimitEvictsTheOldestRow) {
  EventRowsShared rows;
  // Sequences start at 0, so record n has sequence n - 1. Filling the store exactly to its limit
  // must evict nothing.
  for (std::uint64_t id = 1; id <= 100'000; ++id) ASSERT_EQ(rows.append(storedEvent(id)), 0u);
  EXPECT_EQ(rows.append(storedEvent(100'001)), 1u);
  EXPECT_EQ(rows.evictedTotal(), 1u);
  EXPECT_EQ(rows.count(), 100'000u);
  EXPECT_EQ(rows.row(0).recordId, 2u);
  EXPECT_EQ(rows.row(0).sequence, 1u);
  EXPECT_EQ(rows.slotOf(0), std::nullopt) << "the evicted row's sequence";
  EXPECT_EQ(rows.slotOf(1), 0u);
  // 100,001 rows were appended, so sequences 1 to 100,000 are held and 100,001 is the next one to
  // be given out.
  EXPECT_EQ(rows.slotOf(100'001), std::nullopt);
}

TEST(EventRowsSharedTest, TheByteLimitKeepsAtLeastOneRowAndCountsPendingMessages) {
  EventRowsShared rows(10, 1'000);
  rows.append(storedEvent(1, u"", kEventMessagePending));
  EXPECT_EQ(rows.pendingMessages(), 1u);
  // 2,000 UTF-16 units take 4,000 bytes, which is over the limit of 1,000, so the first row goes
  // although ten rows would be allowed. Its pending message must leave the pending count with it.
  EXPECT_EQ(rows.append(storedEvent(2, std::u16string(2'000, u'x'))), 1u);
  EXPECT_EQ(rows.count(), 1u) << "a single row larger than the limit is kept";
  EXPECT_EQ(rows.pendingMessages(), 0u);
  // 4,000 bytes of text plus 96 for the row; the string's capacity may be larger than its size.
  EXPECT_GE(rows.bytes(), 4'096u);
}

TEST(EventRowsSharedTest, AMessageReplacesThePendingTextAndItsFlags) {
  EventRowsShared rows;
  rows.append(storedEvent(7, u"", kEventMessagePending | kEventProcessIdGiven));
  EventMessage message{7, std::u16string(9'000, u'a'), 20'000, true, false, {}};
  EXPECT_EQ(rows.applyMessage(0, message), 0u);
  EXPECT_EQ(rows.applyMessage(5, message), 0u) << "beyond the rows";
  const EventRow& row = rows.row(0);
  EXPECT_EQ(row.message.size(), kMaxEventMessageUnits);
  // The text is cut to the limit, but the length given with the message is kept.
  EXPECT_EQ(row.messageLength, 20'000u);
  // Applying a message replaces only the message flags; the process id flag set at append must
  // survive.
  EXPECT_EQ(row.flags, kEventProcessIdGiven | kEventMessageFallback);
  EXPECT_EQ(rows.pendingMessages(), 0u);
  rows.applyMessage(0, EventMessage{7, u"", 0, false, true, {}});
  EXPECT_EQ(rows.row(0).flags, kEventProcessIdGiven | kEventMessageUnavailable);
  // The total follows the string's capacity, not its size, so an empty message that still owns a
  // buffer is counted with that buffer.
  EXPECT_EQ(rows.bytes(), 2 * rows.row(0).message.capacity() + 96);
  // A message that could not be read keeps its cause, and the cell says it was not read.
  rows.applyMessage(0, EventMessage{7, u"", 0, false, false, u"the reader stopped"});
  EXPECT_EQ(rows.row(0).flags, kEventProcessIdGiven | kEventMessageUnreadable);
  EXPECT_EQ(eventMessageCell(rows.row(0)), u"could not be read: the reader stopped");
}

TEST(EventRowsSharedTest, FindEventRowBisectsTheCurrentRunAndSearchesBeforeItLinearly) {
  EventRowsShared rows;
  for (std::uint64_t id : {5, 6, 7, 8}) rows.append(storedEvent(id, format(u"old {}", id)));
  rows.append(storedMarker(EventMarkerKind::LogCleared));
  for (std::uint64_t id : {1, 2, 3}) rows.append(storedEvent(id, format(u"new {}", id)));
  rows.append(storedMarker(EventMarkerKind::SkippedAhead));
  rows.append(storedEvent(9, u"new 9"));
  EXPECT_EQ(rows.row(4).recordId, 8u) << "a marker takes the id of the event before it";
  struct Case {
    std::uint64_t recordId;
    std::optional<std::uint64_t> index;
  };
  // Ids 1 to 3 start a new run at index 5; 6 and 7 lie only before it; 8 is an old event and a marker.
  const Case cases[] = {
      {1, 5}, {3, 7}, {9, 9}, {6, 1}, {7, 2}, {8, 3}, {4, std::nullopt}, {10, std::nullopt}};
  // Id 8 must give the event at index 3, not the marker at index 4 that carries the same id. Id 4
  // falls between 3 and 9 in the current run and is in neither part.
  for (const Case& c : cases) EXPECT_EQ(findEventRow(rows, c.recordId), c.index) << c.recordId;

  EventRowsShared repeated;
  // No marker separates the runs here: the drop from 3 to 1 alone starts the new run at index 3.
  for (std::uint64_t id : {1, 2, 3, 1, 2}) repeated.append(storedEvent(id));
  EXPECT_EQ(findEventRow(repeated, 2), 4u) << "the new row, by bisection";
  EXPECT_EQ(findEventRow(repeated, 3), 2u) << "only before the run";
}

TEST(EventRowsSharedTest, ClearingKeepsTheNumberingAndTheRingGrowsInOrder) {
  EventRowsShared rows;
  for (std::uint64_t id = 1; id <= 20; ++id) rows.append(storedEvent(id, u"", kEventMessagePending));
  for (std::uint64_t i = 0; i < 20; ++i) ASSERT_EQ(rows.row(i).recordId, i + 1);
  rows.clear();
  EXPECT_EQ(rows.count(), 0u);
  EXPECT_EQ(rows.bytes(), 0u);
  EXPECT_EQ(rows.pendingMessages(), 0u);
  EXPECT_EQ(findEventRow(rows, 3), std::nullopt);
  rows.append(storedEvent(3));
  // The row is at index 0 but has sequence 20, so a sequence remembered from before the clear
  // cannot match a newer row.
  EXPECT_EQ(rows.row(0).sequence, 20u);
  EXPECT_EQ(findEventRow(rows, 3), 0u);
}

TEST(EventRowsSharedTest, PendingMessagesAheadOfASearchAreCollectedWithinItsBounds) {
  EventRowsShared rows;
  for (std::uint64_t id = 1; id <= 10; ++id)
    rows.append(storedEvent(id, u"", id % 2 == 0 ? kEventMessagePending : std::uint8_t{0}));
  // The 42 must vanish, as each call replaces what the vector held.
  std::vector<std::uint64_t> ids{42};
  // The even ids are pending and have odd sequences. Going forward from 3 up to and including 7
  // meets sequences 3, 5 and 7, which are ids 4, 6 and 8.
  rows.collectPendingAhead(3, true, 0, 7, ids);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{4, 6, 8}));
  // Going backward from 6 meets sequences 5 and 3; sequence 1 lies below the lower bound of 2. The
  // ids come in walking order.
  rows.collectPendingAhead(6, false, 2, 9, ids);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{6, 4}));
  rows.collectPendingAhead(20, true, 0, 30, ids);
  EXPECT_TRUE(ids.empty()) << "a sequence not held ends the walk";
}

TEST(EventProviderTableTest, NamesAreInternedOnceUpToTheLimit) {
  EventProviderTable table;
  EXPECT_EQ(table.intern(u""), 0u);
  EXPECT_EQ(table.intern(u"Disk"), 1u);
  EXPECT_EQ(table.intern(u"disk"), 2u) << "names compare exactly";
  EXPECT_EQ(table.intern(u"Disk"), 1u);
  EXPECT_EQ(table.name(2), u"disk");
  EXPECT_EQ(table.name(99), u"");
  // Index 0 stands for the empty name, so the last name that fits gets index 16,383. A full table
  // answers 0 for a new name but still finds the old ones.
  for (std::uint32_t i = 3; i < kMaxEventProviderNames; ++i) ASSERT_EQ(table.intern(format(u"p{}", i)), i);
  EXPECT_EQ(table.intern(u"one too many"), 0u);
  EXPECT_EQ(table.intern(u"p16383"), 16'383u);
  table.clear();
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.intern(u"one too many"), 1u);
}

}  // namespace
}  // namespace qv
