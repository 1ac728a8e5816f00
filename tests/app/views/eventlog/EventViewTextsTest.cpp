/*
 * Checks the texts the event view shows about its state: the badge, the message of a tab without
 * rows and the status pill. The functions are called with plain values and their results compared
 * as text, with tables of cases for the first two. The state decides first; pause, counts, filter
 * and detail matter only in some states.
 */
#include "app/views/eventlog/EventViewTexts.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

TEST(EventViewTextsTest, TheBadgeNamesTheStateAndCountsWhatChangedSinceThePause) {
  struct Case {
    EventLogState state;
    bool paused;
    EventPauseCounts counts;
    const char* badge;
  };
  // New events are the first count less the third: 2,334 - 1,100 = 1,234. The first less the
  // second is where the held rows now begin, the fourth where they began at the pause. With {300,
  // 10, 100, 60} the rows from 60 up to 100 are the 40 lost, though rows up to 290 have left. With
  // the highest value as the fourth, no loss is reported.
  const Case cases[] = {
      {EventLogState::LoadingHistory, false, {}, "LOADING HISTORY"},
      {EventLogState::AccessDenied, true, {}, "ACCESS DENIED"},
      {EventLogState::Live, false, {100, 100, 50, 0}, "LIVE"},
      {EventLogState::Live, true, {100, 100, 100, 0}, "PAUSED"},
      {EventLogState::Live, true, {101, 101, 100, 0}, "PAUSED  \u00b7  +1 event"},
      {EventLogState::Live, true, {2'334, 2'334, 1'100, 0}, "PAUSED  \u00b7  +1,234 events"},
      // 60 rows held of 160: the 40 rows below sequence 100 that the pause held (from 60) have left.
      {EventLogState::Live,
       true,
       {160, 60, 150, 60},
       "PAUSED  \u00b7  +10 events  \u00b7  40 older left the tab"},
      // Only rows the pause held count: the ones that arrived later and left are not among them.
      {EventLogState::Live,
       true,
       {300, 10, 100, 60},
       "PAUSED  \u00b7  +200 events  \u00b7  40 older left the tab"},
      {EventLogState::Live, true, {160, 60, 150, ~std::uint64_t{0}}, "PAUSED  \u00b7  +10 events"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf16ToUtf8(eventBadgeText(c.state, c.paused, c.counts)), c.badge) << c.badge;
}

TEST(EventViewTextsTest, AnEmptyTabSaysWhyItHasNoRows) {
  EventFilter filter;
  filter.levels = 1u << 2;
  struct Case {
    EventLogState state;
    bool filtered;
    const char* text;
  };
  const Case cases[] = {
      {EventLogState::Opening, false, "\nReading the log\u2026"},
      {EventLogState::LoadingHistory, true, "\nReading the log\u2026"},
      {EventLogState::AccessDenied, false, "\ndenied"},
      {EventLogState::Error, false, "\ndenied"},
      {EventLogState::Error, true,
       "\ndenied\n\nChange the filter: right-click > Filter..., or click the filter in the status bar."},
      {EventLogState::Live, false,
       "\nNo events yet. New events appear here as the systemd journal writes them."},
  };
  for (const Case& c : cases) {
    // The same detail is passed for every state, so the cases also show that Opening,
    // LoadingHistory and Live leave it out.
    EXPECT_EQ(utf16ToUtf8(eventEmptyViewText(c.state, u"denied", c.filtered ? filter : EventFilter{})),
              c.text)
        << static_cast<int>(c.state);
  }
  const std::string filtered = utf16ToUtf8(eventEmptyViewText(EventLogState::Live, {}, filter));
  // rfind limited to position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(filtered.rfind("\nNo events match the filter (", 0), 0u) << filtered;
  EXPECT_EQ(filtered.back(), '.');
}

TEST(EventViewTextsTest, ThePillShowsTheLoadingProgressAndTroubledStates) {
  EXPECT_EQ(eventStatusPillText(EventLogState::LoadingHistory, {}), u"Loading history\u2026");
  EXPECT_EQ(eventStatusPillText(EventLogState::LoadingHistory, u"500 read"),
            u"Loading history \u2014 500 read");
  EXPECT_EQ(eventStatusPillText(EventLogState::Reconnecting, u"retrying"), u"retrying");
  EXPECT_EQ(eventStatusPillText(EventLogState::Live, u"fine"), u"");
}

}  // namespace
}  // namespace qv::app
